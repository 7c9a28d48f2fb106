# Builds sources of a framework module from a patched copy under the build folder instead
# of the installed modules, which are never touched:
#
#   quorind_patch_juce_module(<module> PATCH <file>... SOURCES <source>... [TARGETS <target>...])
#
# Each <file> (relative to the folder of the file that calls this) is a patch for `patch -p1`
# from the modules folder (its paths start with <module>/), applied in the order given to
# the module's one copy; its first lines say what it mends and why. SOURCES are the module's sources, relative to its folder, that the
# framework's TARGETS (by default the module's own target) may compile: each one a target
# lists is replaced by the copy's, and a target that lists none of them stops the
# configuration. Name every platform's variant (the framework builds foo.mm instead of
# foo.cpp on Apple); the copies reach the patched files through their relative includes,
# and find the module's own headers in the copy first when they include them by the
# module's name (<module/...>), so that a header reached both ways is one file (the
# compilers tell `#pragma once` headers apart by their file or their time). A patch changes
# only what these sources compile in, never a header other modules include.
#
# The copy is keyed on the patches and on every file of the installed module (names and
# contents): it is made once per build folder and again when any of them changes, or when
# a file of the copy has gone, and the build reconfigures by itself when one does. Every
# file of a new copy is newer than anything built before it, so whatever includes one is
# compiled again even where the framework's file came back with an old time. A hunk that
# does not apply exactly stops the configuration.

function(quorind_patch_juce_module module)
    cmake_parse_arguments(PARSE_ARGV 1 ARG "" "" "PATCH;SOURCES;TARGETS")
    if(NOT ARG_PATCH OR NOT ARG_SOURCES OR ARG_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "quorind_patch_juce_module(${module} PATCH <file>... SOURCES <source>... [TARGETS <target>...])")
    endif()
    if(NOT ARG_TARGETS)
        set(ARG_TARGETS "${module}")
    endif()
    set(patches "")
    foreach(patch IN LISTS ARG_PATCH)
        get_filename_component(patch "${patch}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_LIST_DIR}")
        list(APPEND patches "${patch}")
    endforeach()

    # The copy stands in a folder of its own, the include folder that makes <module/...>
    # the copy's.
    set(installed "${JUCE_MODULES_DIR}/${module}")
    set(copies "${CMAKE_BINARY_DIR}/patched-juce")
    set(copy_root "${copies}/${module}")
    set(copy "${copy_root}/${module}")
    set(stamp_file "${copies}/${module}.stamp")

    # A patch may touch only its module, read from its "+++ b/<module>/..." lines.
    foreach(patch IN LISTS patches)
        file(STRINGS "${patch}" patched_lines REGEX "^\\+\\+\\+ ")
        if(NOT patched_lines)
            message(FATAL_ERROR "${patch} changes no file")
        endif()
        foreach(line IN LISTS patched_lines)
            if(NOT line MATCHES "^\\+\\+\\+ b/${module}/[^\t\r]+")
                message(FATAL_ERROR "${patch} changes a file outside ${module}: ${line}")
            endif()
        endforeach()
    endforeach()

    # The new source lists are set only once the copy is in place.
    foreach(target IN LISTS ARG_TARGETS)
        get_target_property(target_sources ${target} INTERFACE_SOURCES)
        set(swapped_here FALSE)
        foreach(source IN LISTS ARG_SOURCES)
            list(FIND target_sources "${installed}/${source}" index)
            if(NOT index EQUAL -1)
                list(REMOVE_AT target_sources ${index})
                list(INSERT target_sources ${index} "${copy}/${source}")
                set(swapped_here TRUE)
            endif()
        endforeach()
        if(NOT swapped_here)
            string(REPLACE ";" ", " names "${ARG_SOURCES}")
            message(FATAL_ERROR "${target} builds none of ${names}; the patched copy of ${module} has nothing to replace.")
        endif()
        set(sources_of_${target} "${target_sources}")
    endforeach()
    # Ahead of every target's include folders (not under the Xcode generator, which cannot
    # order them so).
    foreach(source IN LISTS ARG_SOURCES)
        set_source_files_properties("${copy}/${source}" PROPERTIES INCLUDE_DIRECTORIES "${copy_root}")
    endforeach()

    # The key: the patches in their order, then each installed file's name and contents
    # (under 0.05 s for the three modules the project patches). The build reconfigures when
    # a patch or an installed file becomes newer, or when a folder of the module changes its
    # entries: a package update renames each new file into place with the package's own,
    # older time, which only its folder's time shows.
    file(GLOB_RECURSE module_files LIST_DIRECTORIES FALSE RELATIVE "${installed}" "${installed}/*")
    list(SORT module_files)
    set(key "")
    foreach(patch IN LISTS patches)
        file(SHA256 "${patch}" hash)
        string(APPEND key "patch ${hash}\n")
    endforeach()
    set(installed_files "")
    set(installed_folders "${installed}")
    foreach(name IN LISTS module_files)
        file(SHA256 "${installed}/${name}" hash)
        string(APPEND key "${hash} ${name}\n")
        list(APPEND installed_files "${installed}/${name}")
        get_filename_component(folder "${installed}/${name}" DIRECTORY)
        list(APPEND installed_folders "${folder}")
    endforeach()
    list(REMOVE_DUPLICATES installed_folders)
    string(SHA256 wanted_stamp "${key}")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
                 ${patches} ${installed_folders} ${installed_files})

    set(stamp "")
    if(EXISTS "${stamp_file}")
        file(READ "${stamp_file}" stamp)
    endif()

    # A copy that lost any of its files is made again, whatever its stamp says.
    set(copied_files "${module_files}")
    list(TRANSFORM copied_files PREPEND "${copy}/")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${copied_files})
    set(copy_complete TRUE)
    foreach(path IN LISTS copied_files)
        if(NOT EXISTS "${path}")
            set(copy_complete FALSE)
            break()
        endif()
    endforeach()

    if(NOT stamp STREQUAL wanted_stamp OR NOT copy_complete)
        find_program(PATCH_PROGRAM patch)
        if(NOT PATCH_PROGRAM)
            message(FATAL_ERROR "The patch program is needed to build ${module}; scripts/setup.sh installs it.")
        endif()

        file(REMOVE_RECURSE "${copy_root}" "${stamp_file}")
        file(COPY "${installed}" DESTINATION "${copy_root}")
        foreach(patch IN LISTS patches)
            message(STATUS "Patching a copy of ${module} with ${patch}")
            # No fuzz: a framework change near a hunk stops the build instead of moving the hunk.
            execute_process(
                COMMAND "${PATCH_PROGRAM}" -p1 --forward --batch --quiet --fuzz=0 --no-backup-if-mismatch
                        -d "${copy_root}" -i "${patch}"
                RESULT_VARIABLE result
                OUTPUT_VARIABLE output
                ERROR_VARIABLE output)
            if(NOT result EQUAL 0)
                file(REMOVE_RECURSE "${copy_root}")
                message(FATAL_ERROR "${patch} does not apply to ${installed}:\n${output}")
            endif()
        endforeach()
        # The copy took the installed files' times (to the second): a file that came back
        # to an older version would look older than the objects built from its successor.
        file(TOUCH_NOCREATE ${copied_files})
        file(WRITE "${stamp_file}" "${wanted_stamp}")
    endif()

    foreach(target IN LISTS ARG_TARGETS)
        set_target_properties(${target} PROPERTIES INTERFACE_SOURCES "${sources_of_${target}}")
    endforeach()
endfunction()
