# The two commands of this project:
#   make run   installs what is missing, builds, runs the sample job and
#              starts and stops the sample server
#   make test  installs what is missing, builds with AddressSanitizer and
#              UndefinedBehaviorSanitizer, runs every test, the thread tests
#              under ThreadSanitizer and the fuzzers
BUILD      ?= build
TEST_BUILD ?= build-test
FUZZ_BUILD ?= build-fuzz
TSAN_BUILD ?= build-tsan
# The tests that run clones and threads, run again under ThreadSanitizer.
TSAN_TESTS = engine_parse_test engine_stand_parse_test engine_lr_test engine_pfact_test \
             engine_locale_load_test engine_library_test engine_trace_test \
             engine_regex_rule_test engine_session_test engine_parse_opt_test \
             engine_idrun_test \
             engine_lang_test \
             engine_guess_test
# The linguistic library's: the speller's handles shared by threads and
# made in threads of their own; the tracked allocation's stripes.
TSAN_LING_TESTS = ling_speller_create_test ling_speller_handle_test ling_track_test
# The Java bridge's: threads attaching and detaching at once, and sharing
# the class and member caches.
TSAN_JNI_TESTS = javabridge_vqjni_env_test javabridge_vqjni_jni_test
TSAN_FILTER = *Clone*:*Parallel*:*Concurrent*:*Threads*
FUZZ_SECONDS ?= 20
BENCH_SUMMARY ?= $(abspath $(BUILD))/bench-summary.tsv
BENCH_FAILED ?= $(abspath $(BUILD))/bench-failed.txt
# The benchmark programs whose self-checks make bench-check (and so CI)
# runs: the stored digests of document reads, chops and phonetic keys, the
# numbering's answers, the XML DOM's walks against libxml2's, and
# vqsteprun's outputs against the command-line tools'.
BENCH_CHECKS = bench_xml bench_chop bench_rezizuz bench_fsa_numbering bench_domxml bench_steps_csv
# ON makes compiler warnings errors (VQ_WERROR); make test, which CI runs,
# turns it on for the GCC trees it builds (tests, thread tests, benchmarks).
WERROR     ?= OFF
JOBS       ?= $(shell nproc)

PACKAGES = cmake ninja-build g++ clang pkg-config libgtest-dev libbenchmark-dev \
           libicu-dev libexpat1-dev libpcre2-dev libapr1-dev libaprutil1-dev python3 \
           libssl-dev openssl libjsoncpp-dev libsqlite3-dev gsoap libgsoap-dev python3-zeep python3-lxml \
           libc-l10n dpkg apt libglib2.0-data default-jdk-headless \
           unixodbc-dev odbcinst libsqliteodbc odbc-postgresql libsystemd-dev
# The server's systemd unit is of Type=notify: it tells systemd when it is
# ready and when it stops through sd_notify (libsystemd-dev).
# Data sources are reached through unixODBC (unixodbc-dev, odbcinst) and its
# drivers for SQLite files (libsqliteodbc) and PostgreSQL (odbc-postgresql).
# The sample language guesses are trained from the message catalogues of
# libc-l10n, dpkg, apt and libglib2.0-data (samples/README.md).
# Test data: the number writer is tried under a locale that writes a comma,
# and the automaton builders are tried on the American English word list;
# the SOAP port's tests drive it with curl and openssl's client; the
# data-source tests run on a throw-away PostgreSQL server as well
# (platform/testing/postgresql_server.sh).
TEST_PACKAGES = locales-all wamerican curl openssl python3-requests postgresql
# Only the benchmarks' comparisons with other implementations use these.
BENCH_PACKAGES = libpq-dev python3-jellyfish python3-nameparser wamerican zlib1g-dev libcld2-dev wrk \
                 manpages manpages-de manpages-fr manpages-es manpages-it manpages-nl \
                 marisa libcmph-dev libmarisa-dev libfst-dev codespell hunspell-en-us libhunspell-dev libre2-dev hunspell \
                 libtbb-dev python3-pandas sqlite3 libmuparser-dev libxml2-dev lighttpd

SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: run test deps build bench bench-build bench-check fuzz tsan clean

deps:
	@missing=""; for p in $(PACKAGES) $(TEST_PACKAGES) $(EXTRA_PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'install ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  $(SUDO) apt-get update -qq && DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq $$missing; \
	fi

# The benchmarks need the packages of BENCH_PACKAGES, which `make bench`
# installs; the plain build leaves them out.
build: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVQ_BUILD_TESTS=OFF -DVQ_BUILD_BENCH=OFF -DVQ_WERROR=$(WERROR)
	ninja -C $(BUILD)

run: build
	PATH="$(abspath $(BUILD))/engine:$$PATH" $(BUILD)/examples/vqinfo $(BUILD)/samples/kb
	$(BUILD)/samples/geoinfo $(BUILD)/samples/geocoder
	$(BUILD)/samples/geoinfo $(BUILD)/samples/geocoder 60601 60601-1234 60601-1234/10 "K1A 0B1" tel:312-211-4567 fips:3201
	/usr/bin/python3 server/testing/vqserver.py $(BUILD)/server/bin/vqintgsvr $(BUILD)/samples/server
	@echo "UNION of samples/steps/customers_a.csv and customers_b.csv:"
	$(BUILD)/platform/vqsteprun $(BUILD)/stepplugins/libjsplug99.so samples/steps/union.json
	@echo "NKJOIN of customers, orders and payment flags:"
	$(BUILD)/platform/vqsteprun $(BUILD)/stepplugins/libjsplug99.so samples/steps/nkjoin.json
	@echo "CLUSTERUPDATE of samples/steps/people.csv: near-duplicate names by their match codes, with postcodes, and phones:"
	PATH="$(abspath $(BUILD))/engine:$$PATH" $(BUILD)/samples/steps/vqmatchcodes $(BUILD)/samples/kb Name 85 \
	  name name_code samples/steps/people.csv $(BUILD)/samples/steps/people_codes.csv
	$(BUILD)/platform/vqsteprun $(BUILD)/stepplugins/libclusplug99.so $(BUILD)/samples/steps/cluster.json
	@echo "Workflow jobs: built-in nodes only, then the sample plug-in (docs/workflow.md):"
	$(BUILD)/examples/vqwfrun samples/workflow/fork_loop.vjf
	PATH="$(abspath $(BUILD))/examples:$$PATH" $(BUILD)/examples/vqwfrun -c $(BUILD)/examples/sample_workflow.cfg \
	  samples/server/var/batch_jobs/standardize_names.vjf
	@echo "A monitoring task, in a repository file and through a data source (docs/monitoring.md):"
	rm -f $(BUILD)/examples/sample_monitor/orders.vqrepo
	$(BUILD)/examples/vqmonrun -f $(BUILD)/examples/sample_monitor/orders.vqrepo samples/monitor/orders.json samples/monitor/orders.csv
	$(BUILD)/examples/vqmonrun -c $(BUILD)/examples/sample_monitor.cfg -d Orders samples/monitor/orders.json samples/monitor/orders.csv

test: deps
	cmake -S . -B $(TEST_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVQ_SANITIZE=ON -DVQ_BUILD_BENCH=OFF -DVQ_WERROR=ON
	ninja -C $(TEST_BUILD)
	cd $(TEST_BUILD) && ctest --output-on-failure -j $(JOBS)
	$(MAKE) --no-print-directory tsan WERROR=ON
	@# The clang fuzz build keeps warnings as warnings: its set is clang's own.
	$(MAKE) --no-print-directory fuzz
	@# The benchmark tree is built, as make bench builds it, so that a
	@# benchmark that no longer builds fails here, and its self-checks run.
	$(MAKE) --no-print-directory bench-build WERROR=ON
	$(MAKE) --no-print-directory bench-check

# The thread tests under ThreadSanitizer, in a build of their own; any
# report fails.
tsan: deps
	cmake -S . -B $(TSAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVQ_TSAN=ON -DVQ_BUILD_BENCH=OFF -DVQ_WERROR=$(WERROR)
	ninja -C $(TSAN_BUILD) -j $(JOBS) $(addprefix engine/,$(TSAN_TESTS)) \
	  $(addprefix linguistic/,$(TSAN_LING_TESTS)) $(addprefix javabridge/,$(TSAN_JNI_TESTS)) platform/platform_basecore_test
	@echo "lock, memory pool, event, counter and thread pool tests of the base library under ThreadSanitizer"
	@TSAN_OPTIONS="halt_on_error=1 exitcode=66" \
	  $(TSAN_BUILD)/platform/platform_basecore_test --gtest_filter='BasecoreLock.*:BasecorePool.*:BasecoreEvent.*:BasecoreAtom.*:BasecoreThreadPool.*' --gtest_brief=1
	@for t in $(addprefix engine/,$(TSAN_TESTS)) $(addprefix linguistic/,$(TSAN_LING_TESTS)) $(addprefix javabridge/,$(TSAN_JNI_TESTS)); do \
	  echo "thread tests of $$t under ThreadSanitizer"; \
	  VQ_MSGCAT_DIR=$(CURDIR)/platform/msgcat TSAN_OPTIONS="halt_on_error=1 exitcode=66" \
	    $(TSAN_BUILD)/$$t --gtest_filter='$(TSAN_FILTER)' --gtest_brief=1 || exit 1; \
	done

fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DVQ_BUILD_FUZZ=ON -DVQ_BUILD_TESTS=OFF -DVQ_BUILD_BENCH=OFF -DVQ_WERROR=$(WERROR)
	ninja -C $(FUZZ_BUILD)
	@if $(FUZZ_BUILD)/fuzz/sanitizer_probe 2>/dev/null; then \
	  echo "the fuzz build does not stop on undefined behaviour"; exit 1; fi
	@mkdir -p $(FUZZ_BUILD)/logs
	@# The targets run side by side, JOBS at a time, each for FUZZ_SECONDS; the
	@# log of a target that fails is printed, and any failure fails the run.
	@ls $(FUZZ_BUILD)/fuzz/fuzz_* | xargs -P $(JOBS) -I '{}' sh -c '\
	  f={}; [ -x "$$f" ] || exit 0; \
	  name=$$(basename $$f); seeds=fuzz/corpus/$${name#fuzz_}; work=$(FUZZ_BUILD)/corpus/$$name; \
	  log=$(FUZZ_BUILD)/logs/$$name.log; mkdir -p $$work; \
	  if VQ_MSGCAT_DIR=$(CURDIR)/platform/msgcat $$f -max_total_time=$(FUZZ_SECONDS) -print_final_stats=0 \
	       -artifact_prefix=$(FUZZ_BUILD)/ $$work $$( [ -d $$seeds ] && echo $$seeds ) > $$log 2>&1; then \
	    echo "fuzzed $$name for $(FUZZ_SECONDS)s: no finding"; \
	  else echo "$$name FAILED:"; tail -n 60 $$log; exit 1; fi'

bench-build:
	@$(MAKE) --no-print-directory deps EXTRA_PACKAGES="$(BENCH_PACKAGES)"
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DVQ_BUILD_TESTS=OFF -DVQ_BUILD_BENCH=ON \
	  -DVQ_WERROR=$(WERROR)
	ninja -C $(BUILD)

# Every benchmark runs, whatever an earlier one did; the summary is printed,
# and then the programs and scripts that failed are named and make bench
# fails. (A failure in the middle of the loop once went unnoticed: only the
# last program's status counted.)
bench: bench-build
	@rm -f $(BENCH_SUMMARY) $(BENCH_FAILED)
	@for b in $(BUILD)/bench/bench_*; do [ -x "$$b" ] || continue; \
	  VQ_BENCH_SUMMARY=$(BENCH_SUMMARY) VQ_MSGCAT_DIR=$(CURDIR)/platform/msgcat $$b || \
	    echo "$$(basename $$b) (exit status $$?)" >> $(BENCH_FAILED); done
	@PATH="$(abspath $(BUILD))/engine:$$PATH" VQ_MSGCAT_DIR=$(CURDIR)/platform/msgcat \
	  VQ_BENCH_SUMMARY=$(BENCH_SUMMARY) \
	  /usr/bin/python3 bench/parse_nameparser.py $(BUILD)/engine/libtamsl98.so $(BUILD)/samples/kb || \
	  echo "bench/parse_nameparser.py (exit status $$?)" >> $(BENCH_FAILED)
	@for s in soap_load rest_load rtsvc_load get_load bench_wf_jobs; do \
	  VQ_BENCH_SUMMARY=$(BENCH_SUMMARY) bench/$$s.sh $(BUILD) || \
	    echo "bench/$$s.sh (exit status $$?)" >> $(BENCH_FAILED); done
	@echo; echo "Summary (rates per second; ratio = engine / peer)"
	@( printf 'operation\tengine\tpeer\tpeer rate\tratio\tgoal\n'; cat $(BENCH_SUMMARY) 2>/dev/null ) | \
	  awk -F '\t' '{ printf "%-44s %12s  %-28s %12s  %7s  %6s\n", $$1, $$2, $$3, $$4, $$5, $$6 }'
	@if [ -s $(BENCH_FAILED) ]; then echo; echo "These benchmarks failed:"; cat $(BENCH_FAILED); exit 1; fi

# The benchmarks' self-checks alone, in a minute or so: each program of
# BENCH_CHECKS, with VQ_BENCH_CHECK set, compares what it measures with the
# stored digests (testdata/) or its outputs with its peers' (on small
# inputs) and ends before timing; so does the name-parse comparison. CI
# (make test) runs it after building the benchmark tree, so that a digest
# left stale or an output that no longer agrees fails CI, not a later make
# bench. The log of a check that fails is printed.
bench-check:
	@mkdir -p $(BUILD)/bench-check
	@for b in $(BENCH_CHECKS); do \
	  log=$(BUILD)/bench-check/$$b.log; \
	  if VQ_BENCH_CHECK=1 VQ_BENCH_CSV_ROWS=20000 VQ_MSGCAT_DIR=$(CURDIR)/platform/msgcat \
	       $(BUILD)/bench/$$b > $$log 2>&1; then \
	    echo "self-checks of $$b: agree"; \
	  else echo "self-checks of $$b FAILED:"; tail -n 40 $$log; exit 1; fi; done
	@PATH="$(abspath $(BUILD))/engine:$$PATH" VQ_MSGCAT_DIR=$(CURDIR)/platform/msgcat VQ_BENCH_CHECK=1 \
	  /usr/bin/python3 bench/parse_nameparser.py $(BUILD)/engine/libtamsl98.so $(BUILD)/samples/kb

clean:
	rm -rf $(BUILD) $(TEST_BUILD) $(FUZZ_BUILD) $(TSAN_BUILD)
