# Warnings are errors for the project's own code only; third-party headers come in as system headers.
function(quorvel_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
endfunction()

# qpdf's JSON.hh does not compile as C++20 with clang 14 (a std::vector of a class not yet complete, whose
# destructor C++20 makes constexpr): a target that includes qpdf's headers is compiled as C++17, which takes
# the few C++20 features its shared headers use (defaulted comparisons) as extensions.
function(quorvel_qpdf_user target)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        set_target_properties(${target} PROPERTIES CXX_STANDARD 17)
        target_compile_options(${target} PRIVATE -Wno-c++20-extensions)
    endif()
endfunction()

# Compiles a target's sources a few at a time in one unit each: headers are parsed once per unit
# instead of once per file, while a change still compiles only its own small batch. Batches are cut per
# source folder (sorted names, a few at a time), so a file added to or removed from one folder regroups
# only the batches of that folder, and every other unit stays what the compiler cache already holds.
# The files of one batch share a unit, so names in anonymous namespaces must not collide between
# neighbours.
# The batches are CMake's unity groups (UNITY_GROUP), but the units are written here rather than by
# CMake's UNITY_BUILD, whose units include each source by its absolute path: that differs in every
# checkout, and the compiler cache could answer another checkout only after running the preprocessor on
# each unit. Ours name each source relative to the target's source folder, which must be on the target's
# include path, so a unit has the same bytes in every checkout. As in CMake's unity build, a source with
# SKIP_UNITY_BUILD_INCLUSION, HEADER_FILE_ONLY or compile settings of its own is compiled alone, and
# properties set after this call count: the units are written once the whole project is configured.
set(QUORVEL_UNITY_BATCH_SIZE 4 CACHE STRING "Sources compiled together in one unit (0: no unity build)")
# A larger source compiles alone. Batching pays where small sources share the parsing of their headers;
# a large one is mostly optimised code, which costs as much in a batch as alone (measured: the batch of the
# meetings repository took longer than its four sources one by one), and a change to it would also compile
# its neighbours again.
set(QUORVEL_UNITY_MAX_SOURCE_KB 16 CACHE STRING "Sources larger than this compile alone")
function(quorvel_unity_build target)
    if(NOT QUORVEL_UNITY_BATCH_SIZE GREATER 1)
        return()
    endif()
    get_target_property(sources ${target} SOURCES)
    get_target_property(target_dir ${target} SOURCE_DIR)
    math(EXPR max_bytes "${QUORVEL_UNITY_MAX_SOURCE_KB} * 1024")
    set(folders "")
    foreach(source IN LISTS sources)
        if(NOT source MATCHES "\\.cpp$" OR source MATCHES "^\\$<")
            continue()
        endif()
        get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${target_dir}")
        get_source_file_property(skip "${source}" TARGET_DIRECTORY ${target} SKIP_UNITY_BUILD_INCLUSION)
        if(skip)
            continue()
        endif()
        file(SIZE "${path}" bytes)
        if(bytes GREATER max_bytes)
            set_source_files_properties("${source}" TARGET_DIRECTORY ${target} PROPERTIES
                SKIP_UNITY_BUILD_INCLUSION ON)
            continue()
        endif()
        get_filename_component(folder "${path}" DIRECTORY)
        file(RELATIVE_PATH folder_key "${CMAKE_SOURCE_DIR}" "${folder}")
        string(MAKE_C_IDENTIFIER "${folder_key}" folder_key)
        list(APPEND folders ${folder_key})
        list(APPEND "files_${folder_key}" "${source}")
    endforeach()
    list(REMOVE_DUPLICATES folders)
    foreach(folder_key IN LISTS folders)
        list(SORT "files_${folder_key}")
        set(index 0)
        foreach(source IN LISTS "files_${folder_key}")
            math(EXPR batch "${index} / ${QUORVEL_UNITY_BATCH_SIZE}")
            set_property(SOURCE "${source}" TARGET_DIRECTORY ${target}
                PROPERTY UNITY_GROUP "${folder_key}_${batch}")
            math(EXPR index "${index} + 1")
        endforeach()
    endforeach()
    # A deferred call reads its arguments when it runs: the name is written into it now.
    cmake_language(EVAL CODE
        "cmake_language(DEFER DIRECTORY [[${CMAKE_SOURCE_DIR}]] CALL _quorvel_write_unity_units [[${target}]])")
    # Two files of a batch that each use a type from an anonymous namespace in a member would
    # otherwise be told about it (GCC); they are one unit by our choice, not by their design.
    target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
endfunction()

# Whether CMake's unity build would compile `source` of `target` alone.
function(_quorvel_unity_excluded target source out)
    set(${out} TRUE PARENT_SCOPE)
    foreach(flag SKIP_UNITY_BUILD_INCLUSION HEADER_FILE_ONLY)
        get_source_file_property(value "${source}" TARGET_DIRECTORY ${target} ${flag})
        if(value)
            return()
        endif()
    endforeach()
    foreach(setting COMPILE_OPTIONS COMPILE_DEFINITIONS COMPILE_FLAGS INCLUDE_DIRECTORIES)
        get_source_file_property(value "${source}" TARGET_DIRECTORY ${target} ${setting})
        if(NOT value STREQUAL "NOTFOUND" AND NOT value STREQUAL "")
            return()
        endif()
    endforeach()
    set(${out} FALSE PARENT_SCOPE)
endfunction()

# Writes a target's units, one per unity group, the sources in the target's order; the sources
# themselves are then only included.
function(_quorvel_write_unity_units target)
    get_target_property(sources ${target} SOURCES)
    get_target_property(target_dir ${target} SOURCE_DIR)
    get_target_property(binary_dir ${target} BINARY_DIR)
    set(groups "")
    foreach(source IN LISTS sources)
        get_source_file_property(group "${source}" TARGET_DIRECTORY ${target} UNITY_GROUP)
        if(NOT group)
            continue()
        endif()
        _quorvel_unity_excluded(${target} "${source}" excluded)
        if(excluded)
            continue()
        endif()
        if(NOT group IN_LIST groups)
            list(APPEND groups ${group})
            set("content_${group}" "// Written by the build: one unit of ${target} (quorvel_unity_build).\n")
        endif()
        get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${target_dir}")
        file(RELATIVE_PATH name "${target_dir}" "${path}")
        if(name MATCHES "^\\.\\./")
            set(name "${path}")
        endif()
        string(APPEND "content_${group}" "#include \"${name}\"\n")
        set_source_files_properties("${source}" TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
    endforeach()
    set(units "")
    foreach(group IN LISTS groups)
        # CMake's own name for the unit: the compiler names the unit's static initialiser after it, and
        # the bundle's start-up order (src/startup_order.txt) lists those names.
        set(unit ${binary_dir}/${target}_unity/unity_${group}_cxx.cxx)
        list(APPEND units ${unit})
        # Written only when it changes, so that configuring again compiles nothing again.
        set(old "")
        if(EXISTS ${unit})
            file(READ ${unit} old)
        endif()
        if(NOT old STREQUAL "${content_${group}}")
            file(WRITE ${unit} "${content_${group}}")
        endif()
    endforeach()
    target_sources(${target} PRIVATE ${units})
    set_source_files_properties(${units} TARGET_DIRECTORY ${target} PROPERTIES SKIP_AUTOGEN ON)
endfunction()

# Qt and QCoro headers that nearly every translation unit includes: one precompiled header serves all.
set(QUORVEL_PCH_HEADERS
    <QObject> <QString> <QStringList> <QList> <QHash> <QMap> <QVariant> <QByteArray>
    <QJsonObject> <QJsonArray> <QJsonValue> <QJsonDocument> <QDateTime> <QTimer> <QPointer>
    <QWidget> <QLabel> <QPushButton> <QBoxLayout>
    <QCoroTask>
    <memory> <functional> <optional> <vector> <string>)

# The same without the widget classes: for the layers below the screens (core, logic) and their tests.
set(QUORVEL_LAYER_PCH_HEADERS ${QUORVEL_PCH_HEADERS})
list(REMOVE_ITEM QUORVEL_LAYER_PCH_HEADERS <QWidget> <QLabel> <QPushButton> <QBoxLayout>)

# Links a component against the libraries the whole project shares.
function(quorvel_link_common target visibility)
    target_link_libraries(${target} ${visibility}
        Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Network Qt6::DBus Qt6::Concurrent Qt6::WebSockets
        QCoro6::Core QCoro6::Network QCoro6::WebSockets QCoro6::DBus)
endfunction()

# The same without QtWidgets: what the layers below the screens may use.
function(quorvel_link_layer_common target visibility)
    target_link_libraries(${target} ${visibility}
        Qt6::Core Qt6::Gui Qt6::Network Qt6::DBus Qt6::Concurrent Qt6::WebSockets
        QCoro6::Core QCoro6::Network QCoro6::WebSockets QCoro6::DBus)
endfunction()

# Whether Qt6::Widgets is reachable through the link interface of `item` (a target or a link item;
# names inside generator expressions such as $<LINK_ONLY:x> count).
function(_quorvel_reaches_widgets item out)
    set(${out} FALSE PARENT_SCOPE)
    # Files given by path name no target.
    list(FILTER item EXCLUDE REGEX "^/")
    string(REGEX MATCHALL "[A-Za-z0-9_.+-]+(::[A-Za-z0-9_.+-]+)*" names "${item}")
    foreach(name IN LISTS names)
        if(name MATCHES "^Qt6?::Widgets$")
            set(${out} TRUE PARENT_SCOPE)
            return()
        endif()
        if(NOT TARGET ${name})
            continue()
        endif()
        get_property(visited GLOBAL PROPERTY _QUORVEL_LAYER_VISITED_${name} SET)
        if(visited)
            continue()
        endif()
        set_property(GLOBAL PROPERTY _QUORVEL_LAYER_VISITED_${name} TRUE)
        # What a target hands on to those that link it (a static library's private links included).
        get_target_property(links ${name} INTERFACE_LINK_LIBRARIES)
        foreach(link IN LISTS links)
            if(link)
                _quorvel_reaches_widgets("${link}" found)
                if(found)
                    set(${out} TRUE PARENT_SCOPE)
                    return()
                endif()
            endif()
        endforeach()
    endforeach()
endfunction()

function(_quorvel_check_layers_now)
    get_property(layers GLOBAL PROPERTY _QUORVEL_LAYERS_TO_CHECK)
    # A target once looked through stays looked through for the next layers: the first one found to
    # reach widgets ends the configuration, so every target seen before was clear of them.
    foreach(layer IN LISTS layers)
        set_property(GLOBAL PROPERTY _QUORVEL_LAYER_VISITED_${layer} TRUE)
        # The layer's own links, private ones too, and through them what they hand on.
        get_target_property(links ${layer} LINK_LIBRARIES)
        _quorvel_reaches_widgets("${links}" found)
        if(found)
            message(FATAL_ERROR "${layer} links Qt6::Widgets (directly or through what it links); "
                "widgets belong to the app layer")
        endif()
    endforeach()
endfunction()

# Refuses to configure when one of the given targets can reach QtWidgets. Checked once every target
# exists (the end of the top-level folder), so later links are seen too.
function(quorvel_check_layers)
    get_property(pending GLOBAL PROPERTY _QUORVEL_LAYERS_TO_CHECK SET)
    set_property(GLOBAL APPEND PROPERTY _QUORVEL_LAYERS_TO_CHECK ${ARGN})
    if(NOT pending)
        cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL _quorvel_check_layers_now)
    endif()
endfunction()

# quorvel_add_test(<name> SOURCES a.cpp ... [LIBS ...] [LABELS unit|ui|system ...] [XVFB] [SPEAKER]
#                  [LAYER core|domain|session|logic])
# Registers a Qt Test executable with CTest. Widget tests run on the offscreen platform; an XVFB test
# needs a real X server (scripts/test provides one) and keeps the DISPLAY it is given. A SPEAKER test
# plays into or listens to the test session's one sound device (scripts/lib/test-session): what one
# plays, the other hears, so such tests take turns.
# By default a test links the whole application library. A test of the layers below the screens says
# so with LAYER: it then links only those layers' shared libraries and the test support without widgets,
# and compiles without QtWidgets. Each layer brings the ones below it: domain is core and domain; session
# adds session; logic adds the features' logic.
set(_QUORVEL_TEST_LAYERS core domain session logic)
# A test program's own code is compiled without optimisation: what it runs fast is the application's
# code and the test support, optimised in their own libraries, and optimising the tests' own code cost
# a sixth of their compile time. Their precompiled headers are made the same way (the compiler refuses
# one made with other optimisation).
function(quorvel_test_code_options target)
    target_compile_options(${target} PRIVATE -O0)
endfunction()

function(quorvel_add_test name)
    cmake_parse_arguments(T "XVFB;RETRY_ONCE;SPEAKER" "TIMEOUT;LAYER" "SOURCES;LIBS;LABELS" ${ARGN})
    if(NOT T_LABELS)
        set(T_LABELS unit)
    endif()
    add_executable(${name} ${T_SOURCES})
    quorvel_warnings(${name})
    quorvel_test_code_options(${name})
    if(QUORVEL_MOLD)
        # Test programs are small and linked many at a time: mold's threads only compete with each other.
        target_link_options(${name} PRIVATE -Wl,--no-threads)
    endif()
    if(NOT T_LAYER)
        target_link_libraries(${name} PRIVATE app quorvel_test_common Qt6::Test ${T_LIBS})
        target_precompile_headers(${name} REUSE_FROM quorvel_test_pch)
    elseif(T_LAYER IN_LIST _QUORVEL_TEST_LAYERS)
        list(FIND _QUORVEL_TEST_LAYERS ${T_LAYER} last)
        set(layers)
        foreach(i RANGE ${last})
            list(GET _QUORVEL_TEST_LAYERS ${i} layer)
            list(APPEND layers quorvel_${layer}_lib)
        endforeach()
        target_link_libraries(${name} PRIVATE ${layers} quorvel_test_support Qt6::Test ${T_LIBS})
        target_precompile_headers(${name} REUSE_FROM quorvel_test_layer_pch)
        # Its link interface is checked like the layers'.
        quorvel_check_layers(${name})
    else()
        message(FATAL_ERROR "${name}: LAYER is one of ${_QUORVEL_TEST_LAYERS}, not ${T_LAYER}")
    endif()
    # A test program's own moc output is included by its source ("tst_x.moc"); the file AUTOMOC adds for
    # headers is empty, and loading the precompiled header for it cost more than all it compiles.
    set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/mocs_compilation.cpp
        TARGET_DIRECTORY ${name} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    if(T_RETRY_ONCE)
        # Tests of real audio and network paths: a second run tells a rare glitch from a fault.
        add_test(NAME ${name} COMMAND sh -c "\"$0\" || { echo 'Failed once; running again'; \"$0\"; }"
                 $<TARGET_FILE:${name}>)
    else()
        add_test(NAME ${name} COMMAND ${name})
    endif()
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
    if(T_SPEAKER)
        set_property(TEST ${name} APPEND PROPERTY RESOURCE_LOCK speaker)
    endif()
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

# quorvel_feature(<name> [DEPENDS <feature>...] [TIED <feature>...] [UI <feature>...])
# Declares a feature (a folder of src/features) and the features it may use: DEPENDS, the one-way graph;
# TIED, uses that still close a cycle and are to be undone; UI, the features whose screens it still
# includes instead of opening them by route. scripts/check-graph holds the sources to it.
function(quorvel_feature name)
    cmake_parse_arguments(F "" "" "DEPENDS;TIED;UI" ${ARGN})
    if(F_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "quorvel_feature(${name}): unknown arguments ${F_UNPARSED_ARGUMENTS}")
    endif()
    set_property(GLOBAL APPEND PROPERTY QUORVEL_FEATURES ${name})
endfunction()

# Folders whose files still include each other; scripts/check-graph accepts a cycle there and no other.
function(quorvel_known_file_cycles)
endfunction()

# Refuses to configure when a folder of `dir` is not declared with quorvel_feature() or a declared
# feature has no folder.
function(quorvel_check_features dir)
    get_property(declared GLOBAL PROPERTY QUORVEL_FEATURES)
    file(GLOB children LIST_DIRECTORIES true CONFIGURE_DEPENDS ${dir}/*)
    set(folders)
    foreach(child ${children})
        if(IS_DIRECTORY ${child})
            get_filename_component(name ${child} NAME)
            list(APPEND folders ${name})
            if(NOT name IN_LIST declared)
                message(FATAL_ERROR "src/features/${name} is not declared: add quorvel_feature(${name} ...) "
                    "to src/features/features.cmake")
            endif()
        endif()
    endforeach()
    foreach(name ${declared})
        if(NOT name IN_LIST folders)
            message(FATAL_ERROR "quorvel_feature(${name}): there is no folder src/features/${name}")
        endif()
    endforeach()
endfunction()

# Paths a test or benchmark program needs at run time (files of the checkout, programs and libraries of the
# build; generator expressions allowed), as NAME VALUE pairs: testPath("NAME") returns VALUE (see
# tests/support/test_paths.h). They are written into one small unit of their own, so that no other unit of
# the program holds an absolute path and the compiler cache serves every checkout of the same commit.
function(quorvel_test_paths target)
    set(entries "")
    set(pairs ${ARGN})
    list(LENGTH pairs count)
    math(EXPR odd "${count} % 2")
    if(count EQUAL 0 OR odd)
        message(FATAL_ERROR "quorvel_test_paths(${target}): NAME VALUE pairs expected")
    endif()
    while(pairs)
        list(POP_FRONT pairs name value)
        string(APPEND entries "        {\"${name}\", \"${value}\"},\n")
    endwhile()
    set(source ${CMAKE_CURRENT_BINARY_DIR}/${target}_test_paths.cpp)
    # No header but the C library's: this unit holds the checkout's own paths, so every other checkout
    # compiles it again, and without Qt's headers that takes a moment rather than seconds.
    file(GENERATE OUTPUT ${source} CONTENT "// Written by the build: where this program's files are on this machine.
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace quorvel::testing {

const char* testPathText(const char* name);

const char* testPathText(const char* name)
{
    struct Entry {
        const char* name;
        const char* value;
    };
    static const Entry entries[] = {
${entries}    };
    for (const Entry& entry : entries) {
        if (std::strcmp(entry.name, name) == 0)
            return entry.value;
    }
    std::fprintf(stderr, \"No test path named %s\\n\", name);
    std::abort();
}

} // namespace quorvel::testing
")
    target_sources(${target} PRIVATE ${source})
    set_source_files_properties(${source} TARGET_DIRECTORY ${target} PROPERTIES
        GENERATED ON SKIP_UNITY_BUILD_INCLUSION ON SKIP_PRECOMPILE_HEADERS ON SKIP_AUTOMOC ON)
    target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
endfunction()
