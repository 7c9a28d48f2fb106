# Finds the framework and accepts it only in a version the project supports, the one
# wherever the build was told to look for it:
#
#   quorind_find_supported_juce(<folder>)
#
# A version is supported when <folder>/juce-<version>/Patches.cmake exists; it names that
# version's framework patches, and QUORIND_JUCE_PATCHES is set to it. JUCE's package
# accepts only its own exact version, so asking for one version would silently take
# another installed copy when the named one differs; the package is taken in whatever
# version it has and checked here instead.
#
# A JUCE_DIR in the cache is one the user gave (on this command line or an earlier one) and
# wins over every prefix: the folder a search found is kept out of the cache, so each
# configuration searches again. Without it, the prefixes of JUCE_ROOT and CMAKE_PREFIX_PATH
# (variable or environment) must between them hold exactly the JUCE taken, if any: more
# than one JUCE there, a JUCE there that is not the one taken, a JUCE_DIR naming no package
# and an unsupported version each stop the configuration.

include("${CMAKE_CURRENT_LIST_DIR}/JucePackages.cmake")

macro(quorind_find_supported_juce versions_folder)
    _quorind_named_juce(_quorind_named_dir _quorind_named_prefixes)
    find_package(JUCE CONFIG QUIET)
    _quorind_check_juce("${versions_folder}" "${_quorind_named_dir}" "${_quorind_named_prefixes}")
    set(QUORIND_JUCE_PATCHES "${versions_folder}/juce-${JUCE_VERSION}/Patches.cmake")
    # Found by the search: kept for this run only, so that the next one knows a JUCE_DIR in
    # its cache for the user's.
    if(_quorind_named_dir STREQUAL "")
        set(_quorind_found_dir "${JUCE_DIR}")
        unset(JUCE_DIR CACHE)
        set(JUCE_DIR "${_quorind_found_dir}")
        unset(_quorind_found_dir)
    endif()
    unset(_quorind_named_dir)
    unset(_quorind_named_prefixes)
    message(STATUS "JUCE ${JUCE_VERSION} from ${JUCE_DIR} (modules in ${JUCE_MODULES_DIR})")
endmacro()

# The package folder the user named by JUCE_DIR, if any, and otherwise the prefixes named
# for JUCE or for every package.
function(_quorind_named_juce dir_out prefixes_out)
    set(dir "")
    if(DEFINED JUCE_DIR AND NOT JUCE_DIR MATCHES "-NOTFOUND$" AND NOT JUCE_DIR STREQUAL "")
        set(dir "${JUCE_DIR}")
    endif()
    set(${dir_out} "${dir}" PARENT_SCOPE)
    set(${prefixes_out} "" PARENT_SCOPE)
    if(NOT dir STREQUAL "")
        return()
    endif()
    # A relative entry is taken as find_package takes it: one of CMAKE_PREFIX_PATH (the
    # variable) from the source folder, one of JUCE_ROOT or of the environment from the
    # working folder.
    set(prefixes "")
    set(working_folder "")
    set(from_working_folder ${JUCE_ROOT})
    # The environment's JUCE_DIR is one more prefix to CMake.
    foreach(variable IN ITEMS JUCE_DIR JUCE_ROOT CMAKE_PREFIX_PATH)
        if(DEFINED ENV{${variable}})
            string(REPLACE ":" ";" entries "$ENV{${variable}}")
            list(APPEND from_working_folder ${entries})
        endif()
    endforeach()
    foreach(entry IN LISTS from_working_folder)
        if(NOT IS_ABSOLUTE "${entry}")
            if(working_folder STREQUAL "")
                execute_process(COMMAND pwd -P OUTPUT_VARIABLE working_folder RESULT_VARIABLE result)
                string(REGEX REPLACE "\n$" "" working_folder "${working_folder}")
                if(NOT result EQUAL 0 OR NOT IS_ABSOLUTE "${working_folder}")
                    message(FATAL_ERROR "The working folder, against which the relative prefix ${entry} is "
                                        "taken, cannot be told (pwd -P: ${result})")
                endif()
            endif()
            cmake_path(ABSOLUTE_PATH entry BASE_DIRECTORY "${working_folder}" NORMALIZE)
        endif()
        list(APPEND prefixes "${entry}")
    endforeach()
    foreach(entry IN LISTS CMAKE_PREFIX_PATH)
        cmake_path(ABSOLUTE_PATH entry BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" NORMALIZE)
        list(APPEND prefixes "${entry}")
    endforeach()
    set(${prefixes_out} "${prefixes}" PARENT_SCOPE)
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
    quorind_glob_literal("${versions_folder}" versions_pattern)
    file(GLOB supported_files RELATIVE "${versions_folder}" "${versions_pattern}/juce-*/Patches.cmake")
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

    # The prefixes named must hold no JUCE but the one taken: with two, which one CMake takes
    # depends on the order of the prefixes and its sort settings, a guess.
    set(held "")
    set(held_listing "")
    foreach(prefix IN LISTS named_prefixes)
        quorind_juce_packages_in("${prefix}" packages as_found)
        foreach(package shown IN ZIP_LISTS packages as_found)
            if(NOT package IN_LIST held)
                list(APPEND held "${package}")
                list(APPEND held_listing "${shown}")
            endif()
        endforeach()
    endforeach()
    list(LENGTH held held_count)
    string(REPLACE ";" ", " held_listing "${held_listing}")
    if(held_count GREATER 1)
        _quorind_stop("${named_dir}" "The prefixes named by JUCE_ROOT or CMAKE_PREFIX_PATH hold ${held_count} JUCE "
                            "packages (${held_listing}): which one a search takes is not for the build to guess. "
                            "${how}")
    endif()
    file(REAL_PATH "${JUCE_DIR}" taken_real)
    if(held_count EQUAL 1 AND NOT held STREQUAL taken_real)
        _quorind_stop("${named_dir}" "JUCE ${JUCE_VERSION} was taken from ${JUCE_DIR}, not from the JUCE in "
                            "${held_listing} named by JUCE_ROOT or CMAKE_PREFIX_PATH. ${how}")
    endif()

    if(NOT EXISTS "${versions_folder}/juce-${JUCE_VERSION}/Patches.cmake")
        _quorind_stop("${named_dir}" "JUCE ${JUCE_VERSION} (${JUCE_DIR}) is not a version this project builds with: "
                            "it builds with JUCE ${supported}, each with its own framework patches "
                            "(cmake/juce-<version>/). ${how}")
    endif()
endfunction()
