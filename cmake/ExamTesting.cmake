# exam_add_test(NAME <name> SOURCES <files...> LIBS <libs...> [QT])
# One GoogleTest executable registered as one CTest test. QT marks a test that
# needs a display: it runs on Qt's offscreen platform with the browser engine's
# sandbox and GPU switched off, as CI machines require, and in a runtime
# folder of its own (support/qt_test_main.cpp), so window tests run in
# parallel like the others. Every test links
# store_testing, the doubles and helpers that production code never links.
function(exam_add_test)
    cmake_parse_arguments(T "QT" "NAME" "SOURCES;LIBS" ${ARGN})
    add_executable(${T_NAME} ${T_SOURCES})
    if(T_QT)
        # A QApplication must exist before any widget test runs.
        target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} store_testing exam_qt_test_main GTest::gtest GTest::gmock)
    else()
        target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} store_testing exam_test_main GTest::gtest GTest::gmock)
    endif()
    add_test(NAME ${T_NAME} COMMAND ${T_NAME})
    # EXAM_TEST_TMP is not set here: the test mains default it to the build's
    # test-tmp folder, so that a value the caller set wins.
    set_tests_properties(${T_NAME} PROPERTIES TIMEOUT 600)
    if(T_QT)
        set_tests_properties(${T_NAME} PROPERTIES ENVIRONMENT
            "QT_QPA_PLATFORM=offscreen;QTWEBENGINE_DISABLE_SANDBOX=1;QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu --no-sandbox;QT_QUICK_BACKEND=software")
    endif()
endfunction()

# exam_add_fuzzer(NAME <name> SOURCES <files...> LIBS <libs...> [SEED_SOURCES <files...>])
# A libFuzzer target (EXAM_FUZZ builds with clang). SEED_SOURCES, when given,
# make `<name>_seeds`, a plain program that writes a seed corpus made by our
# own code into the folder named by its first argument. scripts/fuzz builds
# the `fuzz_all` target and runs every fuzzer for a bounded time.
if(EXAM_FUZZ AND NOT TARGET fuzz_all)
    add_custom_target(fuzz_all)
endif()
function(exam_add_fuzzer)
    if(NOT EXAM_FUZZ)
        return()
    endif()
    cmake_parse_arguments(F "" "NAME" "SOURCES;LIBS;SEED_SOURCES" ${ARGN})
    add_executable(${F_NAME} ${F_SOURCES})
    target_compile_options(${F_NAME} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_libraries(${F_NAME} PRIVATE ${F_LIBS})
    add_dependencies(fuzz_all ${F_NAME})
    if(F_SEED_SOURCES)
        add_executable(${F_NAME}_seeds ${F_SEED_SOURCES})
        target_link_libraries(${F_NAME}_seeds PRIVATE ${F_LIBS})
        add_dependencies(fuzz_all ${F_NAME}_seeds)
    endif()
    set_property(GLOBAL APPEND PROPERTY EXAM_FUZZERS ${F_NAME})
endfunction()
