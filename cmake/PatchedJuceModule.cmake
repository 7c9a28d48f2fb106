# Builds a framework module from a patched copy under the build folder instead of the
# installed modules, which are never touched:
#
#   quorind_patch_juce_module(<module> PATCH <file>... SOURCES <source>... [TARGETS <target>...])
#
# Each <file> (relative to the folder of the file that calls this) is a patch in git's or
# diff -u's form from the modules folder (its paths start with <module>/), applied in the
# order given to the module's one copy with `git apply` (on every Mac with the command-line
# tools, unlike GNU patch's options); its first lines say what it mends and why. SOURCES
# are the module's sources, relative to its folder, whose compilation the patches change;
# each of the framework's TARGETS (by default the module's own target) must list
# one of them, or the configuration stops. Name every platform's variant (the framework
# builds foo.mm instead of foo.cpp on Apple).
#
# The copy then stands for the module in every target of the calling folder: each of the
# module's sources and include folders is the copy's, and the copy's folder comes just
# ahead of the modules folder wherever that is an include folder, so that a header of the
# module is one file however it is reached (the compilers tell `#pragma once` headers apart
# by their file or their time). The order is the targets' own, which every generator keeps
# (Xcode puts a source file's own include folders after the target's, so those are not
# used).
#
# The copy is keyed on the patches and on every file of the installed module (names and
# contents): it is made once per build folder and again when any of them changes, or when
# a file of the copy has gone, and the build reconfigures by itself when one does. Every
# file of a new copy is newer than anything built before it, so whatever includes one is
# compiled again even where the framework's file came back with an old time. A hunk that
# does not apply exactly (no fuzz), or a patch that leaves a file it names unchanged or
# cannot be taken back out afterwards, stops the configuration.

include("${CMAKE_CURRENT_LIST_DIR}/GlobLiteral.cmake")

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

    # A patch may touch only its module, read from its "+++ b/<module>/..." lines; the files
    # each one changes are kept for the check that it took.
    set(patch_index 0)
    foreach(patch IN LISTS patches)
        file(STRINGS "${patch}" patched_lines REGEX "^\\+\\+\\+ ")
        if(NOT patched_lines)
            message(FATAL_ERROR "${patch} changes no file")
        endif()
        set(changed_by_${patch_index} "")
        foreach(line IN LISTS patched_lines)
            string(REGEX REPLACE "^\\+\\+\\+ b/([^\t\r]+).*$" "\\1" name "${line}")
            string(FIND "${name}" "${module}/" at)
            if(NOT line MATCHES "^\\+\\+\\+ b/" OR NOT at EQUAL 0 OR name MATCHES "(^|/)\\.\\.(/|$)")
                message(FATAL_ERROR "${patch} changes a file outside ${module}: ${line}")
            endif()
            list(APPEND changed_by_${patch_index} "${name}")
        endforeach()
        math(EXPR patch_index "${patch_index} + 1")
    endforeach()

    foreach(target IN LISTS ARG_TARGETS)
        get_target_property(target_sources ${target} INTERFACE_SOURCES)
        set(listed FALSE)
        foreach(source IN LISTS ARG_SOURCES)
            if("${installed}/${source}" IN_LIST target_sources)
                set(listed TRUE)
            endif()
        endforeach()
        if(NOT listed)
            string(REPLACE ";" ", " names "${ARG_SOURCES}")
            message(FATAL_ERROR "${target} builds none of ${names}; the patched copy of ${module} has nothing to replace.")
        endif()
    endforeach()

    # The key: the patches in their order, then each installed file's name and contents
    # (under 0.05 s for the three modules the project patches). The build reconfigures when
    # a patch or an installed file becomes newer, or when a folder of the module changes its
    # entries: a package update renames each new file into place with the package's own,
    # older time, which only its folder's time shows.
    quorind_glob_literal("${installed}" installed_pattern)
    file(GLOB_RECURSE module_files LIST_DIRECTORIES FALSE RELATIVE "${installed}" "${installed_pattern}/*")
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
        find_package(Git QUIET)
        if(NOT GIT_EXECUTABLE)
            message(FATAL_ERROR "git, which applies the framework patches, is needed to build ${module}; "
                                "scripts/setup.sh installs it (on macOS: xcode-select --install).")
        endif()

        file(REMOVE_RECURSE "${copy_root}" "${stamp_file}")
        file(COPY "${installed}" DESTINATION "${copy_root}")
        set(patch_index 0)
        foreach(patch IN LISTS patches)
            message(STATUS "Patching a copy of ${module} with ${patch}")
            _quorind_hashes("${copy_root}" "${changed_by_${patch_index}}" before)
            _quorind_git_apply("${copy_root}" "${patch} does not apply to ${installed}:" "${patch}")
            # Took, by its result: each file it names changed, and it comes out again exactly.
            _quorind_hashes("${copy_root}" "${changed_by_${patch_index}}" after)
            foreach(name hash now IN ZIP_LISTS changed_by_${patch_index} before after)
                if(now STREQUAL hash)
                    file(REMOVE_RECURSE "${copy_root}")
                    message(FATAL_ERROR "${patch} did not take: ${GIT_EXECUTABLE} left ${name} as it was.")
                endif()
            endforeach()
            _quorind_git_apply("${copy_root}" "${patch} did not take as written: it does not come out of the copy again."
                               --reverse --check "${patch}")
            math(EXPR patch_index "${patch_index} + 1")
        endforeach()
        # The copy took the installed files' times (to the second): a file that came back
        # to an older version would look older than the objects built from its successor.
        file(TOUCH_NOCREATE ${copied_files})
        file(WRITE "${stamp_file}" "${wanted_stamp}")
    endif()

    # Now for the targets there are, and again for those made after this call.
    _quorind_use_patched_copy("${installed}" "${copy_root}")
    cmake_language(EVAL CODE "cmake_language(DEFER CALL _quorind_use_patched_copy [==[${installed}]==] [==[${copy_root}]==])")
endfunction()

# The files' hashes, "missing" for one that is not there.
function(_quorind_hashes folder names out)
    set(hashes "")
    foreach(name IN LISTS names)
        set(hash "missing")
        if(EXISTS "${folder}/${name}")
            file(SHA256 "${folder}/${name}" hash)
        endif()
        list(APPEND hashes "${hash}")
    endforeach()
    set(${out} "${hashes}" PARENT_SCOPE)
endfunction()

# Runs git apply with the arguments given in the copy's folder, outside any repository, so
# that paths are the copy's whatever folder holds the build (the checkout itself, as a
# rule); no fuzz, as always with git apply, so a framework change near a hunk stops the
# build instead of moving the hunk; whitespace as it is. A failure removes the copy and
# stops the configuration with the message given.
function(_quorind_git_apply copy_root failure)
    get_filename_component(copies "${copy_root}" DIRECTORY)
    execute_process(
        COMMAND "${CMAKE_COMMAND}" -E env --unset=GIT_DIR --unset=GIT_WORK_TREE "GIT_CEILING_DIRECTORIES=${copies}"
                "${GIT_EXECUTABLE}" -c core.autocrlf=false apply --whitespace=nowarn ${ARGN}
        WORKING_DIRECTORY "${copy_root}"
        RESULT_VARIABLE result
        OUTPUT_VARIABLE output
        ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
        file(REMOVE_RECURSE "${copy_root}")
        message(FATAL_ERROR "${failure}\n${output}")
    endif()
endfunction()

# Points every target of the current folder at the copy instead of the installed module.
# Paths are compared as text: a folder's name may hold any character.
function(_quorind_use_patched_copy installed copy_root)
    get_filename_component(modules "${installed}" DIRECTORY)
    get_filename_component(module "${installed}" NAME)
    get_property(targets DIRECTORY PROPERTY BUILDSYSTEM_TARGETS)
    get_property(imported DIRECTORY PROPERTY IMPORTED_TARGETS)
    list(APPEND targets ${imported})
    foreach(target IN LISTS targets)
        foreach(property IN ITEMS SOURCES INTERFACE_SOURCES INCLUDE_DIRECTORIES INTERFACE_INCLUDE_DIRECTORIES)
            get_target_property(values ${target} ${property})
            if(NOT values)
                continue()
            endif()
            set(changed FALSE)
            set(new_values "")
            foreach(value IN LISTS values)
                # Within generator expressions too (the framework's VST3 SDK folder is one).
                string(REPLACE "${installed}/" "${copy_root}/${module}/" replaced "${value}/")
                string(REGEX REPLACE "/$" "" replaced "${replaced}")
                if(NOT replaced STREQUAL value)
                    set(value "${replaced}")
                    set(changed TRUE)
                elseif(value STREQUAL modules AND property MATCHES "INCLUDE_DIRECTORIES$"
                       AND NOT copy_root IN_LIST values)
                    list(APPEND new_values "${copy_root}")
                    set(changed TRUE)
                endif()
                list(APPEND new_values "${value}")
            endforeach()
            if(changed)
                set_property(TARGET ${target} PROPERTY ${property} "${new_values}")
            endif()
        endforeach()
    endforeach()
endfunction()
