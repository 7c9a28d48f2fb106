# The JUCE packages CMake's own config-mode search reaches, as CMake itself lists them:
#
#   quorind_juce_packages(<configs_out> <versions_out> <dir> [<find_package option>...])
#
# <configs_out> gets every JUCE package configuration file find_package(JUCE CONFIG
# <option>...) considers, in the order it considers them, and <versions_out> each one's
# version ("unknown" where the package records none). A file CMake reaches by two paths (a
# link, /lib and /usr/lib on a merged /usr) is listed once, by the first. <dir> stands for
# JUCE_DIR: a folder CMake looks in before it searches, or "" for none.
#
# The search asks for a version no package has, so it takes none: CMake reads each
# package's version file but runs none of its configuration code, and lists every package
# it would take, with the working folder, "~", letter case, library architectures and
# bundles resolved as the search resolves them. The JUCE_DIR cache entry the search writes
# is put back as it was.
#
#   quorind_juce_package_list(<configs> <versions> <out>)
#
# <out> gets one "JUCE <version> (<folder>)" entry for each package, for messages.
#
#   quorind_juce_dir_entry(<prefix>)
#   quorind_put_back_juce_dir_entry(<prefix>)
#
# The first keeps the JUCE_DIR cache entry as it stands in <prefix>_ENTRY (TRUE where there
# is one), <prefix>_VALUE, <prefix>_TYPE and <prefix>_HELP; the second puts it back exactly
# so, or removes the entry where there was none, once find_package has written its answer
# over it. An untyped entry (-DJUCE_DIR=...) stays untyped: written with the type PATH, its
# relative value would be made absolute against the working folder, where find_package
# reads it from the source folder.

# Larger than any part of a version a package could match.
set(QUORIND_NO_JUCE_VERSION 999999999)

function(quorind_juce_dir_entry prefix)
    set(entry FALSE)
    set(value "")
    set(type "")
    set(help "")
    if(DEFINED CACHE{JUCE_DIR})
        set(entry TRUE)
        get_property(value CACHE JUCE_DIR PROPERTY VALUE)
        get_property(type CACHE JUCE_DIR PROPERTY TYPE)
        get_property(help CACHE JUCE_DIR PROPERTY HELPSTRING)
    endif()
    set(${prefix}_ENTRY "${entry}" PARENT_SCOPE)
    set(${prefix}_VALUE "${value}" PARENT_SCOPE)
    set(${prefix}_TYPE "${type}" PARENT_SCOPE)
    set(${prefix}_HELP "${help}" PARENT_SCOPE)
endfunction()

function(quorind_put_back_juce_dir_entry prefix)
    if(${prefix}_ENTRY)
        set(JUCE_DIR "${${prefix}_VALUE}" CACHE ${${prefix}_TYPE} "${${prefix}_HELP}" FORCE)
    else()
        unset(JUCE_DIR CACHE)
    endif()
endfunction()

function(quorind_juce_packages configs_out versions_out dir)
    quorind_juce_dir_entry(given)

    # Variables of this scope: CMake reads them before the cache entries. A search that
    # takes nothing is what is asked for, even where the user requires the package.
    set(JUCE_DIR "${dir}")
    set(CMAKE_REQUIRE_FIND_PACKAGE_JUCE FALSE)
    find_package(JUCE ${QUORIND_NO_JUCE_VERSION} CONFIG QUIET ${ARGN})

    quorind_put_back_juce_dir_entry(given)
    if(JUCE_FOUND)
        message(FATAL_ERROR "The JUCE package ${JUCE_CONFIG} accepts version ${QUORIND_NO_JUCE_VERSION}, "
                            "which no JUCE has: its version file accepts any version, so which JUCE CMake's "
                            "search takes cannot be told. Remove it, or name another package with "
                            "-DJUCE_DIR=<prefix>/lib/cmake/JUCE-<version>.")
    endif()
    set(configs "")
    set(versions "")
    set(seen "")
    foreach(config version IN ZIP_LISTS JUCE_CONSIDERED_CONFIGS JUCE_CONSIDERED_VERSIONS)
        file(REAL_PATH "${config}" real)
        if(NOT real IN_LIST seen)
            list(APPEND seen "${real}")
            list(APPEND configs "${config}")
            list(APPEND versions "${version}")
        endif()
    endforeach()
    set(${configs_out} "${configs}" PARENT_SCOPE)
    set(${versions_out} "${versions}" PARENT_SCOPE)
endfunction()

function(quorind_juce_package_list configs versions out)
    set(listing "")
    foreach(config version IN ZIP_LISTS configs versions)
        if(version STREQUAL "unknown")
            set(version "of no recorded version")
        endif()
        get_filename_component(folder "${config}" DIRECTORY)
        list(APPEND listing "JUCE ${version} (${folder})")
    endforeach()
    set(${out} "${listing}" PARENT_SCOPE)
endfunction()
