# Replays DEMO headless with DEMO_BINARY (run by DEMO_RUNNER, such as Wine,
# when one is given) and fails unless the run ends cleanly with the digest
# held in DIGEST_FILE.
execute_process(COMMAND ${DEMO_RUNNER} ${DEMO_BINARY} play ${DEMO} --headless
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(READ ${DIGEST_FILE} want)
string(STRIP "${want}" want)
message("${out}${err}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "replay of ${DEMO} ended with status ${status}")
endif()
if(NOT out MATCHES "digest ${want}")
  message(FATAL_ERROR "replay of ${DEMO} did not end with digest ${want}")
endif()
