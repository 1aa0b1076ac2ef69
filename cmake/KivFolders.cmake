# Helpers that turn the source folders into libraries and the test folders
# into test executables, so a new file joins the build by being there.

# kiv_library_includes(target): headers are included by their path from the
# source root ("grid/KivGrid.h"), which installed copies keep under
# include/kivlib/.
function(kiv_library_includes target)
    target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>
                                                $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/kivlib>)
endfunction()

# kiv_add_folder_library(folder): a static library kiv_<folder> (also named
# Kivlib::kiv_<folder>) from <folder>/**/*.cpp, linked to kivplatform and
# added to the kivlib interface target.  kiv_link_folder_deps(folder) then
# links it to the folders named in KIV_DEPS_<folder> (a second pass, so that
# folders may depend on each other).
function(kiv_add_folder_library folder)
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.cpp)
    if(NOT srcs)
        return()
    endif()
    add_library(kiv_${folder} STATIC ${srcs})
    add_library(Kivlib::kiv_${folder} ALIAS kiv_${folder})
    kiv_library_includes(kiv_${folder})
    target_link_libraries(kiv_${folder} PUBLIC kivplatform)
    target_link_libraries(kivlib INTERFACE kiv_${folder})
    kiv_unity(kiv_${folder})
endfunction()

# kiv_add_test_folder(dir lib...): one GoogleTest executable test_<dir with _>
# from dir/*.cpp, linked to the given libraries.
function(kiv_add_test_folder dir)
    file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
    if(NOT srcs)
        return()
    endif()
    string(REPLACE "/" "_" name "test_${dir}")
    add_executable(${name} ${srcs})
    target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gtest_main GTest::gmock)
    target_compile_definitions(${name} PRIVATE KIV_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    # Test code needs no optimising: unoptimised, the test files compile in
    # a third of the time, and the library they test keeps its release flags.
    target_compile_options(${name} PRIVATE $<$<CONFIG:Release>:-O0>)
    kiv_unity(${name})
    # One ctest entry per executable: the tests are quick, and starting a
    # sanitizer process per test case would cost more than the tests.
    add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "KIV_TESTING=1;KIV_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()

function(kiv_link_folder_deps folder)
    if(NOT TARGET kiv_${folder})
        return()
    endif()
    foreach(dep IN LISTS KIV_DEPS_${folder})
        if(TARGET kiv_${dep})
            target_link_libraries(kiv_${folder} PUBLIC kiv_${dep})
        endif()
    endforeach()
    # The folders call each other in a ring (grid, its dialogs, printing and
    # the objects on cells); the linker sees each folder's library often
    # enough to resolve a call that goes round the ring twice.
    set_property(TARGET kiv_${folder} PROPERTY LINK_INTERFACE_MULTIPLICITY 3)
endfunction()

# kiv_unity(target): with KIV_UNITY, the target's sources compile in batches,
# each batch one translation unit.  Most of a file's compile time goes into
# the standard library's, GoogleTest's and the grid's headers; a batch reads
# them once.  So names at file scope (anonymous namespaces included) must be
# unique within a folder.
function(kiv_unity target)
    if(KIV_UNITY)
        set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${KIV_UNITY_BATCH})
        # A batch includes the files, so GCC takes their anonymous types
        # for a header's and warns when a class uses one.
        target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
    endif()
endfunction()
