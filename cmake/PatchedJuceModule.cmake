# Builds sources of a framework module from a patched copy under the build folder instead
# of the installed modules, which are never touched:
#
#   quorind_patch_juce_module(<module> PATCH <file> SOURCES <source>... [TARGETS <target>...])
#
# <file> is a patch for `patch -p1` from the modules folder (its paths start with
# <module>/); its first lines say what it mends and why. SOURCES are the module's sources,
# relative to its folder, that the framework's TARGETS (by default the module's own
# target) may compile: each one a target lists is replaced by the copy's, and a target
# that lists none of them stops the configuration. Name every platform's variant (the
# framework builds foo.mm instead of foo.cpp on Apple); the copies reach the patched files
# through their relative includes. A patch changes only what these sources compile in,
# never a header other modules include.
#
# The copy is made once per build folder and again when the patch, the module's header
# (the framework's version) or a file the patch or the swap touches changes, or when a
# file of the copy has gone. A hunk that does not apply exactly stops the configuration.

function(quorind_patch_juce_module module)
    cmake_parse_arguments(PARSE_ARGV 1 ARG "" "PATCH" "SOURCES;TARGETS")
    if(NOT ARG_PATCH OR NOT ARG_SOURCES OR ARG_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "quorind_patch_juce_module(${module} PATCH <file> SOURCES <source>... [TARGETS <target>...])")
    endif()
    if(NOT ARG_TARGETS)
        set(ARG_TARGETS "${module}")
    endif()
    get_filename_component(ARG_PATCH "${ARG_PATCH}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")

    set(installed "${JUCE_MODULES_DIR}/${module}")
    set(copies "${CMAKE_BINARY_DIR}/patched-juce")
    set(copy "${copies}/${module}")
    set(stamp_file "${copies}/${module}.stamp")

    # The files the patch changes, from its "+++ b/<module>/..." lines.
    file(STRINGS "${ARG_PATCH}" patched_lines REGEX "^\\+\\+\\+ ")
    set(patched_files "")
    foreach(line IN LISTS patched_lines)
        if(NOT line MATCHES "^\\+\\+\\+ b/${module}/([^\t\r]+)")
            message(FATAL_ERROR "${ARG_PATCH} changes a file outside ${module}: ${line}")
        endif()
        list(APPEND patched_files "${CMAKE_MATCH_1}")
    endforeach()
    if(NOT patched_files)
        message(FATAL_ERROR "${ARG_PATCH} changes no file")
    endif()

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

    set(watched "${ARG_PATCH}" "${installed}/${module}.h")
    foreach(name IN LISTS patched_files ARG_SOURCES)
        if(EXISTS "${installed}/${name}")
            list(APPEND watched "${installed}/${name}")
        endif()
    endforeach()
    list(REMOVE_DUPLICATES watched)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${watched})

    set(wanted_stamp "${installed}")
    foreach(path IN LISTS watched)
        file(SHA256 "${path}" hash)
        string(APPEND wanted_stamp " ${hash}")
    endforeach()
    set(stamp "")
    if(EXISTS "${stamp_file}")
        file(READ "${stamp_file}" stamp)
    endif()

    # A copy that lost any of its files is made again, whatever its stamp says; the build
    # reconfigures when one goes.
    file(GLOB_RECURSE copied_files LIST_DIRECTORIES FALSE RELATIVE "${installed}" "${installed}/*")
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

        message(STATUS "Patching a copy of ${module} with ${ARG_PATCH}")
        file(REMOVE_RECURSE "${copy}" "${stamp_file}")
        file(COPY "${installed}" DESTINATION "${copies}")
        # No fuzz: a framework change near a hunk stops the build instead of moving the hunk.
        execute_process(
            COMMAND "${PATCH_PROGRAM}" -p1 --forward --batch --quiet --fuzz=0 --no-backup-if-mismatch
                    -d "${copies}" -i "${ARG_PATCH}"
            RESULT_VARIABLE result
            OUTPUT_VARIABLE output
            ERROR_VARIABLE output)
        if(NOT result EQUAL 0)
            file(REMOVE_RECURSE "${copy}")
            message(FATAL_ERROR "${ARG_PATCH} does not apply to ${installed}:\n${output}")
        endif()
        file(WRITE "${stamp_file}" "${wanted_stamp}")
    endif()

    foreach(target IN LISTS ARG_TARGETS)
        set_target_properties(${target} PROPERTIES INTERFACE_SOURCES "${sources_of_${target}}")
    endforeach()
endfunction()
