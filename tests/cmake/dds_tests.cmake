# SPDX-License-Identifier: MIT
# The one way a test program becomes ctest tests with labels. Labels choose what runs where:
# scripts/test runs `-L 'unit|sanitize'` under AddressSanitizer and `-L threads` under
# ThreadSanitizer.
#
# dds_add_gtest(TARGET LABELS label... [TIMEOUT seconds])
#     Every GoogleTest case of TARGET becomes a test with these labels (default time-out 120 s).
# dds_add_qtest(NAME TARGET LABELS label... [TIMEOUT seconds])
#     The QtTest program TARGET (tst_*.cpp, moc run on it) becomes the test NAME, run offscreen.
# dds_add_command_test(NAME COMMAND command... LABELS label... [TIMEOUT seconds]
#                      [ENVIRONMENT var=value...] [PASS_REGULAR_EXPRESSION regex])
#     Any other command as the test NAME.

function(dds_add_gtest target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "TIMEOUT" "LABELS")
    if(NOT arg_LABELS)
        message(FATAL_ERROR "dds_add_gtest(${target}): LABELS missing")
    endif()
    if(NOT arg_TIMEOUT)
        set(arg_TIMEOUT 120)
    endif()
    # A parameterised case is listed by the name its suite gives it (support/case_names.h);
    # by default CMake would put the printed parameter into the ctest name.
    gtest_discover_tests(${target}
        TEST_LIST ${target}_tests
        DISCOVERY_TIMEOUT 60
        NO_PRETTY_VALUES
        PROPERTIES TIMEOUT ${arg_TIMEOUT})
    # gtest_discover_tests flattens a list given in PROPERTIES, so the labels are set by a
    # script that ctest runs after the discovered tests are added.
    set(script ${CMAKE_CURRENT_BINARY_DIR}/${target}_labels.cmake)
    file(WRITE ${script}
        "if(${target}_tests)\n"
        "    set_tests_properties(\${${target}_tests} PROPERTIES LABELS \"${arg_LABELS}\")\n"
        "endif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()

function(dds_add_qtest name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "TARGET;TIMEOUT" "LABELS")
    if(NOT arg_TARGET OR NOT arg_LABELS)
        message(FATAL_ERROR "dds_add_qtest(${name}): TARGET and LABELS are needed")
    endif()
    if(NOT arg_TIMEOUT)
        set(arg_TIMEOUT 120)
    endif()
    set_target_properties(${arg_TARGET} PROPERTIES AUTOMOC ON)
    add_test(NAME ${name} COMMAND ${arg_TARGET})
    set_tests_properties(${name} PROPERTIES
        LABELS "${arg_LABELS}"
        TIMEOUT ${arg_TIMEOUT}
        ENVIRONMENT QT_QPA_PLATFORM=offscreen)
endfunction()

function(dds_add_command_test name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "TIMEOUT;PASS_REGULAR_EXPRESSION"
        "COMMAND;LABELS;ENVIRONMENT")
    if(NOT arg_COMMAND OR NOT arg_LABELS)
        message(FATAL_ERROR "dds_add_command_test(${name}): COMMAND and LABELS are needed")
    endif()
    if(NOT arg_TIMEOUT)
        set(arg_TIMEOUT 120)
    endif()
    add_test(NAME ${name} COMMAND ${arg_COMMAND})
    set_tests_properties(${name} PROPERTIES LABELS "${arg_LABELS}" TIMEOUT ${arg_TIMEOUT})
    if(arg_ENVIRONMENT)
        set_tests_properties(${name} PROPERTIES ENVIRONMENT "${arg_ENVIRONMENT}")
    endif()
    if(arg_PASS_REGULAR_EXPRESSION)
        set_tests_properties(${name} PROPERTIES
            PASS_REGULAR_EXPRESSION "${arg_PASS_REGULAR_EXPRESSION}")
    endif()
endfunction()
