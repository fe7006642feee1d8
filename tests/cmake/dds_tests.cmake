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
# Every test program is compiled with a precompiled header of GoogleTest or QtTest and the
# standard library (DDS_TEST_PCH, on by default): one per kind of program, made once by a small
# library of its own with the same compile flags and reused by each program of that kind.
# Pure tests get one without Qt, tests on Qt Core one with it (its -fPIC would not match the
# pure one), QtTest programs one per folder with QtTest and the widgets they drive.
#
# dds_add_label_targets()
#     Once all tests are added: a target tests_<label> per label that builds the programs its
#     tests run, so a sanitizer tree builds only what its labels run.

# dds_label_programs(LABELS... PROGRAMS...): the programs the tests of these labels need.
function(dds_label_programs labels programs)
    foreach(label ${labels})
        set_property(GLOBAL APPEND PROPERTY DDS_TEST_LABELS ${label})
        set_property(GLOBAL APPEND PROPERTY DDS_TEST_PROGRAMS_${label} ${programs})
    endforeach()
endfunction()

function(dds_add_label_targets)
    get_property(labels GLOBAL PROPERTY DDS_TEST_LABELS)
    list(REMOVE_DUPLICATES labels)
    foreach(label ${labels})
        get_property(programs GLOBAL PROPERTY DDS_TEST_PROGRAMS_${label})
        list(REMOVE_DUPLICATES programs)
        add_custom_target(tests_${label})
        # A program the tests start (dds-ctl for the window's setup test, say) comes with
        # the test program's own dependencies.
        add_dependencies(tests_${label} ${programs})
    endforeach()
endfunction()

# GCC 12 sees std::string code inlined from the precompiled header at -O2 and then reports
# -Warray-bounds for `std::string(n, c) + "text"`, which it keeps quiet about when the header is
# read as text: the tests spell such strings with append().
option(DDS_TEST_PCH "Precompiled headers for the test programs" ON)

set(dds_pch_std <algorithm> <array> <chrono> <cstdint> <functional> <map> <memory> <optional>
    <string> <string_view> <thread> <utility> <vector>)
set(dds_pch_qtest <QTest> <QSignalSpy> <QApplication> <QCheckBox> <QComboBox> <QLineEdit>
    <QMessageBox> <QPushButton> <QRadioButton> <QWidget>)
set(dds_pch_qt_core <QCoreApplication> <QDir> <QElapsedTimer> <QFile> <QObject> <QString>
    <QStringList> <QTemporaryDir> <QTimer>)

# dds_test_pch_library(NAME LINK_LIBRARIES... HEADERS headers...): the library that makes one
# precompiled header for the programs that reuse it.
function(dds_test_pch_library name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "LINK_LIBRARIES;HEADERS")
    set(source ${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp)
    file(CONFIGURE OUTPUT ${source} CONTENT "// The precompiled header's own translation unit.\n")
    add_library(${name} STATIC ${source})
    target_link_libraries(${name} PRIVATE ${arg_LINK_LIBRARIES})
    target_precompile_headers(${name} PRIVATE ${arg_HEADERS})
endfunction()

if(DDS_TEST_PCH)
    dds_test_pch_library(dds_test_pch_pure
        LINK_LIBRARIES GTest::gtest
        HEADERS <gtest/gtest.h> ${dds_pch_std})
    dds_test_pch_library(dds_test_pch_qt
        LINK_LIBRARIES GTest::gtest Qt6::Core
        HEADERS <gtest/gtest.h> ${dds_pch_std} ${dds_pch_qt_core})
endif()

# dds_links_qt(TARGET OUT): whether TARGET links Qt, directly or through its libraries.
function(dds_links_qt target out)
    set(pending ${target})
    set(seen)
    set(result FALSE)
    while(pending)
        list(POP_FRONT pending current)
        if(current IN_LIST seen OR NOT TARGET ${current})
            continue()
        endif()
        list(APPEND seen ${current})
        if(current MATCHES "^Qt6::")
            set(result TRUE)
            break()
        endif()
        get_target_property(imported ${current} IMPORTED)
        if(imported)
            continue()
        endif()
        get_target_property(links ${current} LINK_LIBRARIES)
        get_target_property(interface_links ${current} INTERFACE_LINK_LIBRARIES)
        foreach(link ${links} ${interface_links})
            if(link AND NOT link MATCHES "NOTFOUND$" AND NOT link MATCHES "^\\$<")
                list(APPEND pending ${link})
            endif()
        endforeach()
    endwhile()
    set(${out} ${result} PARENT_SCOPE)
endfunction()

# dds_test_pch(TARGET KIND): TARGET reuses the precompiled header of its kind (gtest, qtest).
function(dds_test_pch target kind)
    if(NOT DDS_TEST_PCH)
        return()
    endif()
    if(kind STREQUAL "qtest")
        # QtTest defines the program's folders on the command line, so a header is made
        # once per folder, by its first QtTest program.
        get_property(donor DIRECTORY PROPERTY DDS_QTEST_PCH)
        if(NOT donor)
            set_property(DIRECTORY PROPERTY DDS_QTEST_PCH ${target})
            target_precompile_headers(${target} PRIVATE
                ${dds_pch_qtest} ${dds_pch_std} ${dds_pch_qt_core})
            return()
        endif()
    else()
        dds_links_qt(${target} with_qt)
        if(with_qt)
            set(donor dds_test_pch_qt)
        else()
            set(donor dds_test_pch_pure)
        endif()
    endif()
    target_precompile_headers(${target} REUSE_FROM ${donor})
endfunction()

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
    dds_label_programs("${arg_LABELS}" ${target})
    dds_test_pch(${target} gtest)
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
    dds_label_programs("${arg_LABELS}" ${arg_TARGET})
    dds_test_pch(${arg_TARGET} qtest)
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
    # The programs it runs: a target named as the command or in $<TARGET_FILE:...>.
    set(programs)
    foreach(word ${arg_COMMAND})
        if(word MATCHES "^\\$<TARGET_FILE:([^>]+)>$")
            list(APPEND programs ${CMAKE_MATCH_1})
        elseif(TARGET "${word}")
            # An imported program (the Python interpreter) is not ours to build.
            get_target_property(imported "${word}" IMPORTED)
            if(NOT imported)
                list(APPEND programs ${word})
            endif()
        endif()
    endforeach()
    if(programs)
        dds_label_programs("${arg_LABELS}" "${programs}")
    endif()
    if(arg_ENVIRONMENT)
        set_tests_properties(${name} PROPERTIES ENVIRONMENT "${arg_ENVIRONMENT}")
    endif()
    if(arg_PASS_REGULAR_EXPRESSION)
        set_tests_properties(${name} PROPERTIES
            PASS_REGULAR_EXPRESSION "${arg_PASS_REGULAR_EXPRESSION}")
    endif()
endfunction()
