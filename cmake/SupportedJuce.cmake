# Finds the framework and accepts it only in a version the project supports, the one
# wherever the build was told to look for it:
#
#   quorind_find_supported_juce(<folder>)
#
# A version is supported when <folder>/juce-<version>/Patches.cmake exists; it names that
# version's framework patches, and QUORIND_JUCE_PATCHES is set to it.
#
# The package is chosen from CMake's own list of the packages its search reaches
# (JucePackages.cmake) before any package's code runs; find_package then takes that one
# and no other.
#
# - A JUCE_DIR in the cache is one the user gave (on this command line or an earlier one)
#   and wins over every prefix: the package CMake takes from that folder, a relative one
#   read from the source folder as find_package reads it. The entry is left as given, its
#   type too, so that the next run reads the same folder.
# - Otherwise the package CMake's search reaches first, which find_package would take. Its
#   folder is kept out of the cache, so each configuration searches again. The prefixes
#   named for the search (JUCE_ROOT, CMAKE_PREFIX_PATH and the like, variable or
#   environment) must reach no more than one JUCE between them: with two, which one is
#   taken depends on their order and CMake's sort settings, a guess.
#
# No package where JUCE_DIR names one or anywhere else, two in the prefixes named, an
# unsupported version and a package CMake then refuses (its version file rejects this
# build, as one for another pointer size does) each stop the configuration.

include("${CMAKE_CURRENT_LIST_DIR}/GlobLiteral.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/JucePackages.cmake")

macro(quorind_find_supported_juce versions_folder)
    # The entry as the user gave it, put back where one was named, whether the run stops or not.
    quorind_juce_dir_entry(_quorind_given_juce_dir)
    _quorind_choose_juce("${versions_folder}" _quorind_juce_config _quorind_juce_version _quorind_named_dir)
    get_filename_component(JUCE_DIR "${_quorind_juce_config}" DIRECTORY)
    find_package(JUCE CONFIG QUIET NO_DEFAULT_PATH)
    _quorind_check_taken("${_quorind_juce_config}" "${_quorind_juce_version}" "${_quorind_named_dir}")
    set(QUORIND_JUCE_PATCHES "${versions_folder}/juce-${JUCE_VERSION}/Patches.cmake")
    # Found by the search: kept for this run only, so that the next one knows a JUCE_DIR in
    # its cache for the user's.
    _quorind_keep_named("${_quorind_named_dir}")
    get_filename_component(JUCE_DIR "${_quorind_juce_config}" DIRECTORY)
    unset(_quorind_juce_config)
    unset(_quorind_juce_version)
    unset(_quorind_named_dir)
    foreach(_quorind_part IN ITEMS ENTRY VALUE TYPE HELP)
        unset(_quorind_given_juce_dir_${_quorind_part})
    endforeach()
    unset(_quorind_part)
    message(STATUS "JUCE ${JUCE_VERSION} from ${JUCE_DIR} (modules in ${JUCE_MODULES_DIR})")
endmacro()

# The JUCE_DIR cache entry as the user gave it where one was named, none where the search
# chose: the next run then asks the same as this one.
function(_quorind_keep_named named_dir)
    if(named_dir STREQUAL "")
        unset(JUCE_DIR CACHE)
    else()
        quorind_put_back_juce_dir_entry(_quorind_given_juce_dir)
    endif()
endfunction()

# Stops the configuration, keeping what was named in the cache as it was given (find_package
# writes over it where it refuses the package) so that the next run stops again instead of
# taking what this one found.
function(_quorind_stop named_dir)
    _quorind_keep_named("${named_dir}")
    string(JOIN "" text ${ARGN})
    message(FATAL_ERROR "${text}")
endfunction()

set(_QUORIND_NAME_JUCE "Name the one to use with -DJUCE_DIR=<prefix>/lib/cmake/JUCE-<version>.")

# The supported versions, as text.
function(_quorind_supported versions_folder out)
    quorind_glob_literal("${versions_folder}" versions_pattern)
    file(GLOB supported_files RELATIVE "${versions_folder}" "${versions_pattern}/juce-*/Patches.cmake")
    string(REGEX REPLACE "juce-([^/;]+)/Patches\\.cmake" "\\1" supported "${supported_files}")
    list(SORT supported COMPARE NATURAL)
    string(REPLACE ";" " or " supported "${supported}")
    set(${out} "${supported}" PARENT_SCOPE)
endfunction()

# The package configuration file to take, its version, and the JUCE_DIR the user gave (""
# for none).
function(_quorind_choose_juce versions_folder config_out version_out named_out)
    _quorind_supported("${versions_folder}" supported)
    set(how "${_QUORIND_NAME_JUCE}")
    set(named "")
    if(DEFINED JUCE_DIR AND NOT JUCE_DIR MATCHES "-NOTFOUND$" AND NOT JUCE_DIR STREQUAL "")
        set(named "${JUCE_DIR}")
    endif()

    if(NOT named STREQUAL "")
        quorind_juce_packages(configs versions "${named}" NO_DEFAULT_PATH)
        if(configs STREQUAL "")
            set(read_as "")
            # Relative as find_package tells it: "~/..." is not.
            if(NOT IS_ABSOLUTE "${named}")
                string(CONCAT read_as " CMake reads a relative JUCE_DIR from the source folder, "
                                      "${CMAKE_CURRENT_SOURCE_DIR}, not the working folder: this one names "
                                      "${CMAKE_CURRENT_SOURCE_DIR}/${named}.")
                set(how "Name the package by its absolute path instead: -DJUCE_DIR=<prefix>/lib/cmake/JUCE-<version>.")
            endif()
            _quorind_stop("${named}" "JUCE_DIR names ${named}, which holds no JUCE package configuration "
                                     "(JUCEConfig.cmake).${read_as} This project builds with JUCE ${supported}. ${how}")
        endif()
    else()
        # Those of the prefixes named for the search, then all it reaches, both in its order.
        quorind_juce_packages(configs versions "" NO_SYSTEM_ENVIRONMENT_PATH NO_CMAKE_PACKAGE_REGISTRY
                                                  NO_CMAKE_SYSTEM_PATH NO_CMAKE_SYSTEM_PACKAGE_REGISTRY)
        list(LENGTH configs count)
        if(count GREATER 1)
            quorind_juce_package_list("${configs}" "${versions}" listing)
            string(REPLACE ";" ", " listing "${listing}")
            _quorind_stop("" "The prefixes named by JUCE_ROOT or CMAKE_PREFIX_PATH (or CMAKE_FRAMEWORK_PATH, "
                             "CMAKE_APPBUNDLE_PATH, the environment's JUCE_DIR) hold ${count} JUCE packages "
                             "CMake's search reaches (${listing}): which one it takes is not for the build to "
                             "guess. ${how}")
        endif()
        if(count EQUAL 0)
            quorind_juce_packages(configs versions "")
        endif()
        if(configs STREQUAL "")
            _quorind_stop("" "JUCE was not found. This project builds with JUCE ${supported}: install it "
                             "(scripts/setup.sh installs Debian's 7.0.5) or name it. ${how}")
        endif()
    endif()

    list(GET configs 0 config)
    list(GET versions 0 version)
    if(NOT EXISTS "${versions_folder}/juce-${version}/Patches.cmake")
        quorind_juce_package_list("${config}" "${version}" listing)
        _quorind_stop("${named}" "${listing} is not a version this project builds with: it builds with JUCE "
                                 "${supported}, each with its own framework patches (cmake/juce-<version>/). ${how}")
    endif()
    set(${config_out} "${config}" PARENT_SCOPE)
    set(${version_out} "${version}" PARENT_SCOPE)
    set(${named_out} "${named}" PARENT_SCOPE)
endfunction()

# The package find_package took must be the one chosen.
function(_quorind_check_taken chosen version named_dir)
    get_filename_component(folder "${chosen}" DIRECTORY)
    if(NOT JUCE_FOUND)
        _quorind_stop("${named_dir}" "CMake refuses the JUCE ${version} package in ${folder}: its version file "
                                     "rejects this build (one built for another pointer size does). "
                                     "${_QUORIND_NAME_JUCE}")
    endif()
    file(REAL_PATH "${chosen}" chosen_real)
    file(REAL_PATH "${JUCE_CONFIG}" taken_real)
    if(NOT taken_real STREQUAL chosen_real)
        _quorind_stop("${named_dir}" "CMake took ${JUCE_CONFIG}, not ${chosen}, the package configuration its "
                                     "search reaches first. ${_QUORIND_NAME_JUCE}")
    endif()
endfunction()
