# The two commands of this project:
#   make run   installs what is missing, builds, runs the sample job and
#              starts and stops the sample server
#   make test  installs what is missing, builds with AddressSanitizer and
#              UndefinedBehaviorSanitizer, runs every test and the fuzzers
BUILD      ?= build
TEST_BUILD ?= build-test
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 20
JOBS       ?= $(shell nproc)

PACKAGES = cmake ninja-build g++ clang pkg-config libgtest-dev libbenchmark-dev \
           libicu-dev libexpat1-dev libpcre2-dev libapr1-dev libaprutil1-dev python3 \
           libsqlite3-dev
# Only the benchmarks' comparisons with other implementations use these.
BENCH_PACKAGES = python3-jellyfish python3-nameparser

SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: run test deps build bench fuzz clean

deps:
	@missing=""; for p in $(PACKAGES) $(EXTRA_PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'install ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  $(SUDO) apt-get update -qq && DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq $$missing; \
	fi

build: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVQ_BUILD_TESTS=OFF
	ninja -C $(BUILD)

run: build
	PATH="$(abspath $(BUILD))/engine:$$PATH" $(BUILD)/examples/vqinfo $(BUILD)/samples/kb
	/usr/bin/python3 server/testing/vqserver.py $(BUILD)/server/bin/vqintgsvr $(BUILD)/samples/server

test: deps
	cmake -S . -B $(TEST_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVQ_SANITIZE=ON -DVQ_BUILD_BENCH=OFF
	ninja -C $(TEST_BUILD)
	cd $(TEST_BUILD) && ctest --output-on-failure -j $(JOBS)
	$(MAKE) --no-print-directory fuzz

fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DVQ_BUILD_FUZZ=ON -DVQ_BUILD_TESTS=OFF -DVQ_BUILD_BENCH=OFF
	ninja -C $(FUZZ_BUILD)
	@for f in $(FUZZ_BUILD)/fuzz/fuzz_*; do \
	  [ -x "$$f" ] || continue; \
	  name=$$(basename $$f); seeds=fuzz/corpus/$${name#fuzz_}; work=$(FUZZ_BUILD)/corpus/$$name; \
	  mkdir -p $$work; \
	  echo "fuzzing $$name for $(FUZZ_SECONDS)s"; \
	  VQ_MSGCAT_DIR=$(CURDIR)/platform/msgcat $$f -max_total_time=$(FUZZ_SECONDS) -print_final_stats=0 \
	    -artifact_prefix=$(FUZZ_BUILD)/ $$work $$( [ -d $$seeds ] && echo $$seeds ) || exit 1; \
	done

bench:
	@$(MAKE) --no-print-directory deps EXTRA_PACKAGES="$(BENCH_PACKAGES)"
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DVQ_BUILD_TESTS=OFF
	ninja -C $(BUILD)
	@for b in $(BUILD)/bench/bench_*; do [ -x "$$b" ] && VQ_MSGCAT_DIR=$(CURDIR)/platform/msgcat $$b; done
	PATH="$(abspath $(BUILD))/engine:$$PATH" VQ_MSGCAT_DIR=$(CURDIR)/platform/msgcat \
	  /usr/bin/python3 bench/parse_nameparser.py $(BUILD)/engine/libtamsl98.so $(BUILD)/samples/kb

clean:
	rm -rf $(BUILD) $(TEST_BUILD) $(FUZZ_BUILD)
