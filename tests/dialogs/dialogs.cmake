# The dialog machinery: the model unit-tested directly, and the test plug-in's dialogs driven
# through the host's front-ends (natively the portable layer, on win32 the real dialog).
# Included from tests/CMakeLists.txt, so the tests join WINE_TESTS there.
add_subdirectory(dialogs/fixture)

add_executable(dialogs_model_test dialogs/model_test.cpp)
target_link_libraries(dialogs_model_test PRIVATE dialogs GTest::gtest GTest::gtest_main)
add_test(NAME dialogs_model COMMAND dialogs_model_test)

add_executable(dialogtest_test dialogs/dialogtest_test.cpp)
target_link_libraries(dialogtest_test PRIVATE harness)
add_dependencies(dialogtest_test dialogtest)
add_test(NAME dialogtest COMMAND dialogtest_test $<TARGET_FILE:dialogtest>)

list(APPEND WINE_TESTS dialogs_model dialogtest)
