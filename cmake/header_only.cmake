# header_only_package(TARGET PACKAGE IMPORTED DIR): a header-only Debian package for TARGET.
# Natively its CMake package; in the cross build a copy of its /usr/include/DIR alone, so that
# the mingw compiler never sees the rest of /usr/include.
function(header_only_package target package imported dir)
  if(CMAKE_CROSSCOMPILING)
    if(NOT EXISTS /usr/include/${dir})
      message(FATAL_ERROR "${package} headers not found in /usr/include/${dir} (run make deps)")
    endif()
    file(COPY /usr/include/${dir} DESTINATION ${CMAKE_BINARY_DIR}/third_party)
    target_include_directories(${target} SYSTEM PRIVATE ${CMAKE_BINARY_DIR}/third_party)
  else()
    find_package(${package} CONFIG REQUIRED)
    target_link_libraries(${target} PRIVATE ${imported})
  endif()
endfunction()
