include(${PROJECT_SOURCE_DIR}/cmake/JxVersionResource.cmake)
jx_add_test(VersionResourceTest
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/VersionResourceTest.cpp ${CMAKE_CURRENT_LIST_DIR}/ElfTestFile.h
    LIBS platform_os)
# No product version given: the build date.
jx_add_version_resource(VersionResourceTest VERSION 2.3.4.5
    PRODUCT_NAME "Version test" COMPANY_NAME "Ünïcode & \"quotes\" \\ back")
