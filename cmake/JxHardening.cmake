# Hardening of optimised builds (Release, RelWithDebInfo, MinSizeRel; the
# package is made from one of these): stack protector, stack-clash
# protection, control-flow protection (where the target has it), fortified C
# library calls, read-only relocations bound at start-up, position-independent
# executables.
#
# Where dpkg-buildflags is installed, its hardening flags (with every
# hardening feature on) are taken, so the build follows the distribution's
# current choice; otherwise a fixed set. Optimisation and debug information
# stay with the build type, and a _FORTIFY_SOURCE level that a packager passes
# in CXXFLAGS wins. Sanitizer builds are left alone (the sanitizers check the
# same calls themselves).
option(JX_HARDENING "Harden the optimised builds" ON)

set(_jx_hardening_configs Release RelWithDebInfo MinSizeRel)

# The hardening flags among the ones dpkg-buildflags gives for FLAG.
function(_jx_dpkg_hardening_flags tool flag out)
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                ${tool} --get ${flag}
        OUTPUT_VARIABLE value OUTPUT_STRIP_TRAILING_WHITESPACE
        RESULT_VARIABLE rc ERROR_QUIET)
    set(kept "")
    if(rc EQUAL 0)
        separate_arguments(value UNIX_COMMAND "${value}")
        foreach(item IN LISTS value)
            if(item MATCHES "^(-fstack-protector|-fstack-clash-protection|-fcf-protection|-D_FORTIFY_SOURCE=|-Wl,-z,|-pie$)")
                list(APPEND kept ${item})
            endif()
        endforeach()
    endif()
    set(${out} ${kept} PARENT_SCOPE)
endfunction()

function(jx_enable_hardening)
    if(NOT JX_HARDENING OR JX_SANITIZE)
        return()
    endif()
    find_program(JX_DPKG_BUILDFLAGS dpkg-buildflags)
    set(compile "")
    set(link "")
    if(JX_DPKG_BUILDFLAGS)
        _jx_dpkg_hardening_flags(${JX_DPKG_BUILDFLAGS} CPPFLAGS cpp)
        _jx_dpkg_hardening_flags(${JX_DPKG_BUILDFLAGS} CXXFLAGS cxx)
        _jx_dpkg_hardening_flags(${JX_DPKG_BUILDFLAGS} LDFLAGS ld)
        list(APPEND compile ${cpp} ${cxx})
        list(APPEND link ${ld})
    endif()
    if(NOT compile MATCHES "-fstack-protector")
        list(APPEND compile -fstack-protector-strong)
    endif()
    # Older dpkg-buildflags leave these two out; the compiler may lack
    # control-flow protection on targets other than x86.
    include(CheckCXXCompilerFlag)
    foreach(flag -fstack-clash-protection -fcf-protection)
        string(MAKE_C_IDENTIFIER "JX_HAS${flag}" has_flag)
        if(NOT compile MATCHES "${flag}")
            check_cxx_compiler_flag(${flag} ${has_flag})
            if(${has_flag})
                list(APPEND compile ${flag})
            endif()
        endif()
    endforeach()
    # The linker marks a program as built for control-flow protection only
    # when every object it links is marked; Debian 12's C library start files
    # are not, although our code is built for it. The mark is set explicitly
    # (a system whose C library is not marked runs the program without it).
    if(compile MATCHES "-fcf-protection")
        include(CheckLinkerFlag)
        check_linker_flag(CXX "-Wl,-z,ibt,-z,shstk" JX_HAS_LINK_CET)
        if(JX_HAS_LINK_CET)
            list(APPEND link -Wl,-z,ibt -Wl,-z,shstk)
        endif()
    endif()
    if(NOT compile MATCHES "-D_FORTIFY_SOURCE=")
        list(APPEND compile -D_FORTIFY_SOURCE=2)
    endif()
    if(NOT link MATCHES "-z,relro")
        list(APPEND link -Wl,-z,relro)
    endif()
    if(NOT link MATCHES "-z,now")
        list(APPEND link -Wl,-z,now)
    endif()

    # The packager's level (CXXFLAGS end up in CMAKE_CXX_FLAGS) wins; a
    # compiler that defines _FORTIFY_SOURCE itself would warn about the
    # redefinition, so ours replaces its definition.
    if(CMAKE_CXX_FLAGS MATCHES "_FORTIFY_SOURCE")
        list(FILTER compile EXCLUDE REGEX "^-D_FORTIFY_SOURCE=")
    elseif(compile MATCHES "-D_FORTIFY_SOURCE=")
        list(PREPEND compile -U_FORTIFY_SOURCE)
    endif()

    string(JOIN "," configs ${_jx_hardening_configs})
    set(optimised "$<CONFIG:${configs}>")
    foreach(item IN LISTS compile)
        add_compile_options("$<${optimised}:${item}>")
    endforeach()
    foreach(item IN LISTS link)
        add_link_options("$<${optimised}:${item}>")
    endforeach()
    # Qt asks for -fPIC (not -fPIE) on the code that uses it, which a PIE
    # can be linked from; the executables are linked as one explicitly.
    add_link_options("$<$<AND:${optimised},$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>>:-pie>")

    string(JOIN " " shown ${compile} ${link} -pie)
    message(STATUS "Hardening of the optimised builds: ${shown}")
endfunction()

jx_enable_hardening()
