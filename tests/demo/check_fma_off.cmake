# Plays a soak with DEMO_BINARY twice, once with glibc told that the CPU has no
# FMA or AVX (its maths then runs other code), and fails unless both runs end
# on the same digest: the rules use no maths of the platform's.
set(args soak --frames ${FRAMES} --seed 2 --headless --demo ${DEMO_FILE})
execute_process(COMMAND ${DEMO_BINARY} ${args} RESULT_VARIABLE plain_status OUTPUT_VARIABLE plain)
execute_process(COMMAND ${CMAKE_COMMAND} -E env GLIBC_TUNABLES=glibc.cpu.hwcaps=-AVX2,-FMA,-AVX512F,-AVX
                        ${DEMO_BINARY} ${args}
                RESULT_VARIABLE off_status OUTPUT_VARIABLE off)
message("plain:\n${plain}without FMA:\n${off}")
if(NOT plain_status EQUAL 0 OR NOT off_status EQUAL 0)
  message(FATAL_ERROR "a soak ended with status ${plain_status} / ${off_status}")
endif()
string(REGEX MATCH "digest [0-9a-f]+" plain_digest "${plain}")
string(REGEX MATCH "digest [0-9a-f]+" off_digest "${off}")
if(plain_digest STREQUAL "" OR NOT plain_digest STREQUAL off_digest)
  message(FATAL_ERROR "the soak ends on '${plain_digest}' but on '${off_digest}' without FMA")
endif()
