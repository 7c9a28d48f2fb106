# The JUCE packages a prefix holds: every folder under it where find_package(JUCE CONFIG)
# could take a package configuration, in each layout of CMake's config-mode search (Windows,
# Unix and Apple forms alike; the framework and bundle forms are searched on a Mac only, but
# listing them everywhere keeps one list to test).
#
#   quorind_juce_packages_in(<prefix> <out> [<as_found>])   the package folders, each once,
#       real paths; <as_found> gets each one's path in the prefix as the search reaches it
#       (a link there, not its target), for messages
#   quorind_juce_package_version(<folder> <out>)   its version, or "" when it has none
#
# The names the search matches in any letter case are listed so too; the folders standing
# for lib/<arch> and lib32/lib64/libx32 are taken whatever the architecture, as some build
# may search them. A configuration file counts when the file system says it
# exists under a name CMake asks for, as find_package asks.
#
# Run as a script, it prints the packages in PREFIX but the one in EXCEPT, a line each, for
# scripts/install-juce.sh:
#
#   cmake -DPREFIX=<prefix> [-DEXCEPT=<package folder>] -P JucePackages.cmake

include("${CMAKE_CURRENT_LIST_DIR}/GlobLiteral.cmake")

function(quorind_juce_packages_in prefix out)
    quorind_glob_literal("${prefix}" root)
    set(name "[Jj][Uu][Cc][Ee]")
    # The search's (cmake|CMake) steps take that folder in any letter case, its lib*/cmake step
    # only as spelt; a bundle's extension in any case, the folders inside it only as spelt.
    set(any_cmake "[Cc][Mm][Aa][Kk][Ee]")
    set(folders "${root}" "${root}/${any_cmake}")
    foreach(base IN ITEMS "${root}" "${root}/${name}*")
        if(NOT base STREQUAL root)
            list(APPEND folders "${base}" "${base}/${any_cmake}" "${base}/${any_cmake}/${name}*")
        endif()
        foreach(library IN ITEMS "lib/*" lib lib32 lib64 libx32 share)
            list(APPEND folders "${base}/${library}/cmake/${name}*" "${base}/${library}/${name}*"
                                "${base}/${library}/${name}*/${any_cmake}")
        endforeach()
    endforeach()
    set(framework "${name}.[Ff][Rr][Aa][Mm][Ee][Ww][Oo][Rr][Kk]")
    foreach(bundle IN ITEMS "${framework}" "${framework}/Versions/*" "${name}.[Aa][Pp][Pp]/Contents")
        list(APPEND folders "${root}/${bundle}/Resources" "${root}/${bundle}/Resources/${any_cmake}")
    endforeach()

    set(packages "")
    set(as_found "")
    foreach(pattern IN LISTS folders)
        file(GLOB candidates LIST_DIRECTORIES true "${pattern}")
        foreach(folder IN LISTS candidates)
            if(IS_DIRECTORY "${folder}"
               AND (EXISTS "${folder}/JUCEConfig.cmake" OR EXISTS "${folder}/juce-config.cmake"))
                file(REAL_PATH "${folder}" real)
                # Not IN_LIST: run as a script, this file has no policies set.
                list(FIND packages "${real}" seen)
                if(seen EQUAL -1)
                    list(APPEND packages "${real}")
                    list(APPEND as_found "${folder}")
                endif()
            endif()
        endforeach()
    endforeach()
    set(${out} "${packages}" PARENT_SCOPE)
    if(ARGC GREATER 2)
        set(${ARGV2} "${as_found}" PARENT_SCOPE)
    endif()
endfunction()

# Read, not included: the file is the prefix's, and listing it runs none of its code.
function(quorind_juce_package_version folder out)
    set(version "")
    foreach(file IN ITEMS JUCEConfigVersion.cmake juce-config-version.cmake)
        if(version STREQUAL "" AND EXISTS "${folder}/${file}")
            file(STRINGS "${folder}/${file}" lines REGEX "^[ \t]*set\\(PACKAGE_VERSION \"[^\"]*\"\\)")
            if(lines MATCHES "set\\(PACKAGE_VERSION \"([^\"]*)\"\\)")
                set(version "${CMAKE_MATCH_1}")
            endif()
        endif()
    endforeach()
    set(${out} "${version}" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    if(NOT DEFINED PREFIX)
        message(FATAL_ERROR "JucePackages.cmake needs -DPREFIX=...")
    endif()
    set(except "")
    if(DEFINED EXCEPT AND EXISTS "${EXCEPT}")
        file(REAL_PATH "${EXCEPT}" except)
    endif()
    quorind_juce_packages_in("${PREFIX}" packages as_found)
    foreach(folder shown IN ZIP_LISTS packages as_found)
        if(NOT folder STREQUAL except)
            quorind_juce_package_version("${folder}" version)
            if(version STREQUAL "")
                set(version "of no recorded version")
            endif()
            # Standard output, unlike message()'s.
            execute_process(COMMAND "${CMAKE_COMMAND}" -E echo "JUCE ${version} (${shown})")
        endif()
    endforeach()
endif()
