# Warnings are errors for the project's own code only; third-party headers come in as system headers.
function(quorvel_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
endfunction()

# Qt and QCoro headers that nearly every translation unit includes: one precompiled header serves all.
set(QUORVEL_PCH_HEADERS
    <QObject> <QString> <QStringList> <QList> <QHash> <QMap> <QVariant> <QByteArray>
    <QJsonObject> <QJsonArray> <QJsonValue> <QJsonDocument> <QDateTime> <QTimer> <QPointer>
    <QWidget> <QLabel> <QPushButton> <QBoxLayout>
    <QCoroTask>
    <memory> <functional> <optional> <vector> <string>)

# Links a component against the libraries the whole project shares.
function(quorvel_link_common target visibility)
    target_link_libraries(${target} ${visibility}
        Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Network Qt6::DBus Qt6::Concurrent Qt6::WebSockets
        QCoro6::Core QCoro6::Network QCoro6::WebSockets QCoro6::DBus)
endfunction()

# quorvel_add_test(<name> SOURCES a.cpp ... [LIBS ...] [LABELS unit|ui|system ...] [XVFB])
# Registers a Qt Test executable with CTest. Widget tests run on the offscreen platform; an XVFB test
# needs a real X server (scripts/test provides one) and keeps the DISPLAY it is given.
function(quorvel_add_test name)
    cmake_parse_arguments(T "XVFB" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
    if(NOT T_LABELS)
        set(T_LABELS unit)
    endif()
    add_executable(${name} ${T_SOURCES})
    quorvel_warnings(${name})
    target_link_libraries(${name} PRIVATE app quorvel_test_common Qt6::Test ${T_LIBS})
    target_precompile_headers(${name} REUSE_FROM quorvel_test_pch)
    add_test(NAME ${name} COMMAND ${name})
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 300)
    endif()
    set(env "QUORVEL_TEST_BUILD_DIR=${CMAKE_BINARY_DIR}" "QUORVEL_BUNDLE_DIR=${QUORVEL_BUNDLE_DIR}"
            "QUORVEL_SCREENSHOT_DIR=${CMAKE_BINARY_DIR}/screenshots")
    if(NOT T_XVFB)
        list(APPEND env "QT_QPA_PLATFORM=offscreen")
    else()
        list(APPEND T_LABELS xvfb)
    endif()
    set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}" TIMEOUT ${T_TIMEOUT} ENVIRONMENT "${env}")
endfunction()

# Every sub-folder of `dir` that has a CMakeLists.txt joins the build, so features add themselves
# without touching a shared list.
function(quorvel_add_subdirectories dir)
    file(GLOB children LIST_DIRECTORIES true CONFIGURE_DEPENDS ${dir}/*)
    list(SORT children)
    foreach(child ${children})
        if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt)
            add_subdirectory(${child})
        endif()
    endforeach()
endfunction()
