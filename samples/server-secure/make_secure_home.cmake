# Gives the secured sample home in the build tree what must never be kept
# with the sources: a private key with its self-signed certificate for
# 127.0.0.1, the key's password in the configuration's "xcini:" form, and
# the accounts (administrator "admin", with a new password, in the group
# Admins). Run by the build with HOME (the secured sample home in the build
# tree), OPENSSL (the openssl program, or empty), XCINI (vqxcini) and
# AUTHADM (vqauthadm). What exists from an earlier build is kept; the
# configuration, copied again by every build, gets its TLS lines again.
set(sec ${HOME}/etc/security)
set(pem ${sec}/server.pem)
set(passwd_file ${sec}/server.pem.xcini)
set(credentials ${HOME}/etc/sample-credentials)
file(MAKE_DIRECTORY ${sec})

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${ARGN} failed: ${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

# Writes text to a file that only its owner may read, made so before the
# text goes in.
function(private_write path text)
  file(TOUCH ${path})
  file(CHMOD ${path} PERMISSIONS OWNER_READ OWNER_WRITE)
  file(WRITE ${path} "${text}")
endfunction()

# A random hexadecimal secret from openssl, else from CMake's own generator.
function(secret var)
  if(OPENSSL)
    run(${OPENSSL} rand -hex 16)
  else()
    string(RANDOM LENGTH 32 ALPHABET 0123456789abcdef out)
  endif()
  set(${var} "${out}" PARENT_SCOPE)
endfunction()

# The accounts of the authentication server (etc/authsvc/ under the home),
# which the configuration names.
if(NOT EXISTS ${credentials})
  secret(password)
  set(auth ${HOME}/etc/authsvc)
  private_write(${sec}/password.tmp "${password}\n")
  foreach(step "group;Admins;g-admins" "group;Users;g-users" "user;admin;u-admin;Users;1000" "member;admin;Admins")
    execute_process(COMMAND ${AUTHADM} ${auth} ${step} INPUT_FILE ${sec}/password.tmp
                    RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_QUIET)
    if(NOT rc EQUAL 0)
      file(REMOVE ${sec}/password.tmp)
      message(FATAL_ERROR "vqauthadm ${step} failed: ${err}")
    endif()
  endforeach()
  file(REMOVE ${sec}/password.tmp)
  private_write(${credentials} "admin ${password}\n")
endif()

file(APPEND ${HOME}/etc/zmserver.cfg
  "\n# Added by the build: the accounts of the authentication server.\n"
  "BASE/AUTH_SERVER_LOC = ${HOME}/etc/authsvc/\n")

if(NOT OPENSSL)
  message(WARNING "no openssl program: the secured sample home runs without TLS")
  return()
endif()

# The key (encrypted with a new password), its certificate and the
# password's "xcini:" form.
if(NOT EXISTS ${pem} OR NOT EXISTS ${passwd_file})
  secret(key_password)
  private_write(${sec}/key_password.tmp "${key_password}\n")
  execute_process(COMMAND ${OPENSSL} req -x509 -newkey rsa:2048 -days 825 -subj /CN=127.0.0.1
                          -addext "subjectAltName=IP:127.0.0.1,DNS:localhost"
                          -passout file:${sec}/key_password.tmp -keyout ${sec}/key.tmp -out ${sec}/server.crt
                  RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_QUIET)
  if(rc EQUAL 0)
    if(NOT EXISTS ${sec}/xcini.key)
      execute_process(COMMAND ${XCINI} -home ${HOME} -genkey RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_QUIET)
    endif()
  endif()
  if(rc EQUAL 0)
    execute_process(COMMAND ${XCINI} -home ${HOME} -encrypt INPUT_FILE ${sec}/key_password.tmp
                    RESULT_VARIABLE rc OUTPUT_VARIABLE xcini ERROR_VARIABLE err OUTPUT_STRIP_TRAILING_WHITESPACE)
  endif()
  file(REMOVE ${sec}/key_password.tmp)
  if(NOT rc EQUAL 0)
    file(REMOVE ${sec}/key.tmp)
    message(FATAL_ERROR "making the sample key failed: ${err}")
  endif()
  file(READ ${sec}/key.tmp key)
  file(READ ${sec}/server.crt crt)
  file(REMOVE ${sec}/key.tmp)
  private_write(${pem} "${key}${crt}")
  private_write(${passwd_file} "${xcini}\n")
endif()
file(STRINGS ${passwd_file} xcini LIMIT_COUNT 1)
file(APPEND ${HOME}/etc/zmserver.cfg
  "\n# Added by the build: TLS with the key made for this home.\n"
  "ZMSERVER/SOAP/SSL = yes\n"
  "ZMSERVER/SOAP/SSL/KEY_FILE = ${pem}\n"
  "ZMSERVER/SOAP/SSL/KEY_PASSWD = ${xcini}\n")
