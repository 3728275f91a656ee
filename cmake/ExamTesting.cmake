# exam_add_test(NAME <name> SOURCES <files...> LIBS <libs...> [QT])
# One GoogleTest executable registered as one CTest test. QT marks a test that
# needs a display: it runs on Qt's offscreen platform with the browser engine's
# sandbox and GPU switched off, as CI machines require.
function(exam_add_test)
    cmake_parse_arguments(T "QT" "NAME" "SOURCES;LIBS" ${ARGN})
    add_executable(${T_NAME} ${T_SOURCES})
    if(T_QT)
        # A QApplication must exist before any widget test runs.
        target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} exam_qt_test_main GTest::gtest GTest::gmock)
    else()
        target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
    endif()
    add_test(NAME ${T_NAME} COMMAND ${T_NAME})
    set(env "EXAM_TEST_TMP=${CMAKE_BINARY_DIR}/test-tmp")
    if(T_QT)
        list(APPEND env
            "QT_QPA_PLATFORM=offscreen"
            "QTWEBENGINE_DISABLE_SANDBOX=1"
            "QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu --no-sandbox"
            "QT_QUICK_BACKEND=software")
        set_tests_properties(${T_NAME} PROPERTIES TIMEOUT 600 RUN_SERIAL ON)
    else()
        set_tests_properties(${T_NAME} PROPERTIES TIMEOUT 600)
    endif()
    set_tests_properties(${T_NAME} PROPERTIES ENVIRONMENT "${env}")
endfunction()
