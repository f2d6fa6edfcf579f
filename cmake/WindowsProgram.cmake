# build/windows/quarvel.exe: platform/windows/ as a project of its own, configured with the
# mingw-w64 toolchain file and built with every build of the main project. Sets
# QUARVEL_WINDOWS_PROGRAM (empty without the cross compiler) and QUARVEL_WINDOWS_TOOLS, the
# folder of the tests' Windows helpers.
set(QUARVEL_WINDOWS_PROGRAM "")
set(QUARVEL_WINDOWS_TOOLS "")
find_program(QUARVEL_MINGW_CXX x86_64-w64-mingw32-g++-posix)
if(NOT QUARVEL_MINGW_CXX)
  message(STATUS "x86_64-w64-mingw32-g++-posix (package mingw-w64) not found: not building quarvel.exe")
  return()
endif()

include(ExternalProject)
set(windows_binary_dir ${PROJECT_BINARY_DIR}/windows)
# The page goes into the installer where this build makes it.
set(windows_page "")
if(TARGET quarvel_html)
  set(windows_page ${PROJECT_BINARY_DIR}/web/quarvel.html)
endif()
file(GLOB windows_test_tools ${PROJECT_SOURCE_DIR}/tests/windows/tools/*.cpp
  ${PROJECT_SOURCE_DIR}/bench/windows/*.cpp)
ExternalProject_Add(quarvel_exe
  SOURCE_DIR ${PROJECT_SOURCE_DIR}/platform/windows
  BINARY_DIR ${windows_binary_dir}
  CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/mingw-w64.cmake
    -DCMAKE_BUILD_TYPE=Release
  CMAKE_CACHE_ARGS
    -DQUARVEL_VIEWER_SOURCES:STRING=${viewer_sources}
    -DQUARVEL_COMMON_SOURCES:STRING=${common_sources}
    -DQUARVEL_WINDOWS_SOURCES:STRING=${windows_pure_sources};${windows_sources}
    -DQUARVEL_WINDOWS_TEST_TOOLS:STRING=${windows_test_tools}
    -DQUARVEL_TEST_TOOLS:BOOL=${BUILD_TESTING}
    -DQUARVEL_VERSION:STRING=${PROJECT_VERSION}
    -DQUARVEL_PAGE:FILEPATH=${windows_page}
    -DQUARVEL_README:FILEPATH=${PROJECT_SOURCE_DIR}/packaging/windows/README.txt
  INSTALL_COMMAND ""
  # Its own build knows what changed; the main one only asks it every time.
  BUILD_ALWAYS ON
  BUILD_BYPRODUCTS ${windows_binary_dir}/quarvel.exe
  USES_TERMINAL_BUILD OFF)
if(TARGET quarvel_html)
  add_dependencies(quarvel_exe quarvel_html)
endif()
set(QUARVEL_WINDOWS_PROGRAM ${windows_binary_dir}/quarvel.exe)

# build/windows/quarvel-VERSION-win64.exe, the installer, and the same files as a .zip.
set(QUARVEL_WINDOWS_INSTALLER ${windows_binary_dir}/quarvel-${PROJECT_VERSION}-win64.exe)
find_program(QUARVEL_MAKENSIS makensis)
set(windows_generators ZIP)
if(QUARVEL_MAKENSIS)
  set(windows_generators "NSIS;ZIP")
endif()
add_custom_target(windows_package
  COMMAND ${CMAKE_CPACK_COMMAND} -G "${windows_generators}" --config CPackConfig.cmake
  WORKING_DIRECTORY ${windows_binary_dir}
  DEPENDS quarvel_exe
  COMMENT "Making the Windows installer and zip"
  VERBATIM)
set(QUARVEL_WINDOWS_TOOLS ${windows_binary_dir})
