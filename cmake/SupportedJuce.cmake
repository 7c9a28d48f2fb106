# Finds the framework and accepts it only in a version the project supports, the one
# wherever the build was told to look for it:
#
#   quorind_find_supported_juce(<folder>)
#
# A version is supported when <folder>/juce-<version>/Patches.cmake exists; it names that
# version's framework patches, and QUORIND_JUCE_PATCHES is set to it. JUCE's package
# accepts only its own exact version, so asking for one version would silently take
# another installed copy when the named one differs; the package is taken in whatever
# version it has and checked here instead. A JUCE named through JUCE_DIR, or in a prefix of
# JUCE_ROOT or CMAKE_PREFIX_PATH (variable or environment), that is not the one taken
# stops the configuration, and so does an unsupported version. A JUCE_DIR the user gave wins
# over the prefixes, in later runs too; one the search found and the cache kept does not.

macro(quorind_find_supported_juce versions_folder)
    _quorind_named_juce(_quorind_named_dir _quorind_named_prefixes _quorind_user_named)
    find_package(JUCE CONFIG QUIET)
    _quorind_check_juce("${versions_folder}" "${_quorind_named_dir}" "${_quorind_named_prefixes}")
    set(QUORIND_JUCE_PATCHES "${versions_folder}/juce-${JUCE_VERSION}/Patches.cmake")
    set(QUORIND_JUCE_TAKEN_DIR "${JUCE_DIR}" CACHE INTERNAL "The JUCE package folder this build took")
    set(QUORIND_JUCE_DIR_GIVEN ${_quorind_user_named} CACHE INTERNAL "Whether the user gave JUCE_DIR")
    unset(_quorind_named_dir)
    unset(_quorind_named_prefixes)
    unset(_quorind_user_named)
    message(STATUS "JUCE ${JUCE_VERSION} from ${JUCE_DIR} (modules in ${JUCE_MODULES_DIR})")
endmacro()

# The package folder named by JUCE_DIR; whether the user gave it (now, or in the run that
# took it); and, unless so, the prefixes named for JUCE or for every package, since a
# JUCE_DIR the search found and the cache kept would hide a prefix named since.
function(_quorind_named_juce dir_out prefixes_out given_out)
    set(dir "")
    if(DEFINED JUCE_DIR AND NOT JUCE_DIR MATCHES "-NOTFOUND$" AND NOT JUCE_DIR STREQUAL "")
        set(dir "${JUCE_DIR}")
    endif()
    set(given FALSE)
    if(NOT dir STREQUAL "" AND (NOT dir STREQUAL "${QUORIND_JUCE_TAKEN_DIR}" OR QUORIND_JUCE_DIR_GIVEN))
        set(given TRUE)
    endif()
    set(${dir_out} "${dir}" PARENT_SCOPE)
    set(${given_out} ${given} PARENT_SCOPE)
    set(${prefixes_out} "" PARENT_SCOPE)
    if(given)
        return()
    endif()
    set(prefixes ${JUCE_ROOT} ${CMAKE_PREFIX_PATH})
    # The environment's JUCE_DIR is one more prefix to CMake.
    foreach(variable IN ITEMS JUCE_DIR JUCE_ROOT CMAKE_PREFIX_PATH)
        if(DEFINED ENV{${variable}})
            string(REPLACE ":" ";" entries "$ENV{${variable}}")
            list(APPEND prefixes ${entries})
        endif()
    endforeach()
    set(${prefixes_out} "${prefixes}" PARENT_SCOPE)
endfunction()

# Whether path lies in folder, both resolved: compared as text, since paths may hold any
# character a pattern gives a meaning.
function(_quorind_path_within path folder out)
    file(REAL_PATH "${path}" path)
    file(REAL_PATH "${folder}" folder)
    string(FIND "${path}/" "${folder}/" at)
    if(at EQUAL 0)
        set(${out} TRUE PARENT_SCOPE)
    else()
        set(${out} FALSE PARENT_SCOPE)
    endif()
endfunction()

# Stops the configuration, keeping what was named in the cache so that the next run stops
# again instead of taking what this one found.
function(_quorind_stop named_dir)
    if(named_dir STREQUAL "")
        unset(JUCE_DIR CACHE)
    else()
        set(JUCE_DIR "${named_dir}" CACHE PATH "The folder of JUCE's package configuration" FORCE)
    endif()
    string(JOIN "" text ${ARGN})
    message(FATAL_ERROR "${text}")
endfunction()

function(_quorind_check_juce versions_folder named_dir named_prefixes)
    file(GLOB supported_files RELATIVE "${versions_folder}" "${versions_folder}/juce-*/Patches.cmake")
    string(REGEX REPLACE "juce-([^/;]+)/Patches\\.cmake" "\\1" supported "${supported_files}")
    list(SORT supported COMPARE NATURAL)
    string(REPLACE ";" " or " supported "${supported}")
    set(how "Name the one to use with -DJUCE_DIR=<prefix>/lib/cmake/JUCE-<version>.")

    if(NOT JUCE_FOUND)
        if(NOT named_dir STREQUAL "")
            _quorind_stop("${named_dir}" "No JUCE package configuration (JUCEConfig.cmake) in JUCE_DIR=${named_dir}, "
                                "nor anywhere else. This project builds with JUCE ${supported}. ${how}")
        endif()
        _quorind_stop("${named_dir}" "JUCE was not found. This project builds with JUCE ${supported}: install it "
                            "(scripts/setup.sh installs Debian's 7.0.5) or name it. ${how}")
    endif()

    if(NOT named_dir STREQUAL "")
        get_filename_component(named_absolute "${named_dir}" ABSOLUTE)
        file(REAL_PATH "${named_absolute}" named_real)
        file(REAL_PATH "${JUCE_DIR}" taken_real)
        if(NOT named_real STREQUAL taken_real)
                _quorind_stop("${named_dir}" "JUCE_DIR names ${named_dir}, which holds no usable JUCE package "
                                "configuration (JUCEConfig.cmake): the search found JUCE ${JUCE_VERSION} in ${JUCE_DIR} "
                                "instead, which is not taken in its place. ${how}")
        endif()
    endif()

    # A prefix that holds a JUCE must be where the one taken comes from.
    set(holding "")
    foreach(prefix IN LISTS named_prefixes)
        file(GLOB configs "${prefix}/JUCEConfig.cmake" "${prefix}/*/cmake/JUCE*/JUCEConfig.cmake"
                          "${prefix}/*/*/cmake/JUCE*/JUCEConfig.cmake" "${prefix}/cmake/JUCEConfig.cmake")
        if(configs)
            list(APPEND holding "${prefix}")
        endif()
    endforeach()
    set(within FALSE)
    foreach(prefix IN LISTS holding)
        _quorind_path_within("${JUCE_DIR}" "${prefix}" within)
        if(within)
            break()
        endif()
    endforeach()
    if(holding AND NOT within)
        string(REPLACE ";" ", " holding "${holding}")
        _quorind_stop("${named_dir}" "JUCE ${JUCE_VERSION} was taken from ${JUCE_DIR}, not from the JUCE in ${holding} "
                            "named by JUCE_ROOT or CMAKE_PREFIX_PATH (a JUCE_DIR this build found earlier "
                            "and kept in its cache wins over them). ${how}")
    endif()

    if(NOT EXISTS "${versions_folder}/juce-${JUCE_VERSION}/Patches.cmake")
        _quorind_stop("${named_dir}" "JUCE ${JUCE_VERSION} (${JUCE_DIR}) is not a version this project builds with: "
                            "it builds with JUCE ${supported}, each with its own framework patches "
                            "(cmake/juce-<version>/). ${how}")
    endif()
endfunction()
