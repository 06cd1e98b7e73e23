# Automatic selection: the scans over the snapshot's pixels, and their tests.
zel_core_sources(auto_select.cpp)
zel_core_tests(../tests/core/auto_select_test.cpp)
