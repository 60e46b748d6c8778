jx_add_test(test_os_displayprobe SOURCES ${CMAKE_CURRENT_LIST_DIR}/DisplayProbeTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ListeningSocket.h LIBS platform_os)
