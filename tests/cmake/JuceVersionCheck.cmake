# Configures the stand-in project (juce-version/) against stand-in JUCE packages in a
# scratch folder whose path holds characters a pattern would read ("+", parentheses, a
# space; one prefix's brackets, "*" and "?" too), and checks which are taken and which stop
# the configuration, relative prefixes named from another working folder among them:
#
#   cmake -DSOURCE_DIR=... -DSCRATCH_DIR=... -P JuceVersionCheck.cmake

cmake_minimum_required(VERSION 3.22)

foreach(_argument IN ITEMS SOURCE_DIR SCRATCH_DIR)
    if(NOT DEFINED ${_argument})
        message(FATAL_ERROR "JuceVersionCheck.cmake needs -D${_argument}=...")
    endif()
endforeach()

include(CMakePackageConfigHelpers)

set(_root "${SCRATCH_DIR}/c++ (checkout) 1")
file(REMOVE_RECURSE "${SCRATCH_DIR}")
file(MAKE_DIRECTORY "${_root}/empty")

# A package as JUCE installs it: only its exact version is compatible.
function(_stand_in_juce prefix version)
    set(folder "${_root}/${prefix}/lib/cmake/JUCE-${version}")
    file(WRITE "${folder}/JUCEConfig.cmake" "set(JUCE_MODULES_DIR \"\${CMAKE_CURRENT_LIST_DIR}/modules\")\n")
    write_basic_package_version_file("${folder}/JUCEConfigVersion.cmake"
                                     VERSION ${version} COMPATIBILITY ExactVersion)
endfunction()
_stand_in_juce(juce-7 7.0.5)
_stand_in_juce(juce-8 8.0.12)
_stand_in_juce(juce-unsupported 8.0.13)
# One prefix with both supported versions, under a name that is a pattern to file(GLOB).
set(_both "both [7]*?")
_stand_in_juce("${_both}" 7.0.5)
_stand_in_juce("${_both}" 8.0.12)
_stand_in_juce("juce-8 [1]" 8.0.12)

# Configures a build folder; WANT is OK or FAIL, and the output must hold SAYS. It runs in
# _working_folder with the settings _environment, where the caller sets them, and none of
# the test's own environment variables that name prefixes.
function(_configure step build want says)
    if(NOT DEFINED _working_folder)
        set(_working_folder "${_root}")
    endif()
    execute_process(
        COMMAND "${CMAKE_COMMAND}" -E env --unset=CMAKE_PREFIX_PATH --unset=JUCE_ROOT --unset=JUCE_DIR
                ${_environment} "${CMAKE_COMMAND}" -S "${SOURCE_DIR}/tests/cmake/juce-version" -B "${_root}/${build}"
                "-DSUPPORTED_JUCE=${SOURCE_DIR}/cmake/SupportedJuce.cmake"
                "-DVERSIONS_FOLDER=${SOURCE_DIR}/cmake"
                ${ARGN}
        WORKING_DIRECTORY "${_working_folder}"
        RESULT_VARIABLE result
        OUTPUT_VARIABLE output
        ERROR_VARIABLE output)
    if(want STREQUAL "OK" AND NOT result EQUAL 0)
        message(FATAL_ERROR "${step}: failed:\n${output}")
    elseif(want STREQUAL "FAIL" AND result EQUAL 0)
        message(FATAL_ERROR "${step}: succeeded where it should stop:\n${output}")
    endif()
    # The messages wrap long lines.
    string(REGEX REPLACE "[ \n]+" " " flat "${output}")
    string(FIND "${flat}" "${says}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "${step}: the output does not say \"${says}\":\n${output}")
    endif()
    message(STATUS "${step}: ${says}")
endfunction()

set(_juce7 "${_root}/juce-7/lib/cmake/JUCE-7.0.5")
set(_juce8 "${_root}/juce-8/lib/cmake/JUCE-8.0.12")
set(_unsupported "${_root}/juce-unsupported/lib/cmake/JUCE-8.0.13")

_configure("A supported version named by JUCE_DIR" named-7 OK "JUCE 7.0.5 from ${_juce7}"
           "-DJUCE_DIR=${_juce7}")
_configure("The other supported version" named-8 OK "JUCE 8.0.12 from ${_juce8}"
           "-DJUCE_DIR=${_juce8}")
_configure("An unsupported version" unsupported FAIL "JUCE 8.0.13 (${_unsupported}) is not a version this project builds with"
           "-DJUCE_DIR=${_unsupported}")

# JUCE_DIR naming a folder without the package, while a prefix holds one.
_configure("JUCE_DIR naming no package" named-none FAIL "JUCE_DIR names ${_root}/empty"
           "-DJUCE_DIR=${_root}/empty" "-DCMAKE_PREFIX_PATH=${_root}/juce-7")
_configure("The same build configured again" named-none FAIL "JUCE_DIR names ${_root}/empty")

# A prefix named after an earlier run found another JUCE: each run searches again, the
# JUCE found by an earlier one is not kept.
_configure("A JUCE found through a prefix" by-prefix OK "JUCE 7.0.5 from ${_juce7}"
           "-DCMAKE_PREFIX_PATH=${_root}/juce-7")
_configure("Another prefix named later" by-prefix OK "JUCE 8.0.12 from ${_juce8}"
           "-DCMAKE_PREFIX_PATH=${_root}/juce-8")
_configure("A JUCE found through a prefix" by-bracketed-prefix OK "JUCE 7.0.5 from ${_juce7}"
           "-DCMAKE_PREFIX_PATH=${_root}/juce-7")
_configure("A prefix with brackets named later" by-bracketed-prefix OK
           "JUCE 8.0.12 from ${_root}/juce-8 [1]/lib/cmake/JUCE-8.0.12"
           "-DCMAKE_PREFIX_PATH=${_root}/juce-8 [1]")
# A JUCE_DIR given naming what the search found before is the user's all the same.
_configure("The found JUCE then named, another prefix beside it" by-prefix OK "JUCE 8.0.12 from ${_juce8}"
           "-DJUCE_DIR=${_juce8}" "-DCMAKE_PREFIX_PATH=${_root}/juce-7")
# A JUCE_DIR the user gave still wins in later runs over a prefix that holds another JUCE.
_configure("The same build configured again" by-prefix OK "JUCE 8.0.12 from ${_juce8}")
_configure("JUCE_DIR beside a prefix with another JUCE" named-beside-prefix OK "JUCE 8.0.12 from ${_juce8}"
           "-DJUCE_DIR=${_juce8}" "-DCMAKE_PREFIX_PATH=${_root}/juce-7")
_configure("The same build configured again" named-beside-prefix OK "JUCE 8.0.12 from ${_juce8}")

# Two JUCE versions in the prefixes named, and no JUCE_DIR: which one CMake takes depends on
# its sort settings, so neither is.
_configure("A prefix holding both versions" both FAIL "hold 2 JUCE packages"
           "-DCMAKE_PREFIX_PATH=${_root}/${_both}")
_configure("The same build configured again" both FAIL "hold 2 JUCE packages")
_configure("One of them named by JUCE_DIR" both OK "JUCE 8.0.12 from ${_root}/${_both}/lib/cmake/JUCE-8.0.12"
           "-DJUCE_DIR=${_root}/${_both}/lib/cmake/JUCE-8.0.12")
_configure("Two prefixes, one version each" two-prefixes FAIL "hold 2 JUCE packages"
           "-DCMAKE_PREFIX_PATH=${_root}/juce-7\\;${_root}/juce-8")
# JUCE_ROOT comes first in the search, CMAKE_PREFIX_PATH's other JUCE is seen all the same.
_configure("JUCE_ROOT and a prefix with others" root-beside-prefix FAIL "hold 3 JUCE packages"
           "-DJUCE_ROOT=${_root}/juce-7" "-DCMAKE_PREFIX_PATH=${_root}/${_both}")

# A relative prefix is taken from where find_package takes it: CMAKE_PREFIX_PATH's from the
# source folder, JUCE_ROOT's and the environment's from the working folder. There a prefix
# holds both versions, and the configuration runs in a folder beside it.
_stand_in_juce("relative/L01" 7.0.5)
_stand_in_juce("relative/L01" 8.0.12)
_stand_in_juce("relative/L07" 7.0.5)
file(MAKE_DIRECTORY "${_root}/relative/run")
function(_configure_in_run_folder environment step build want says)
    set(_working_folder "${_root}/relative/run")
    set(_environment "${environment}")
    _configure("${step}" "${build}" "${want}" "${says}" -DCMAKE_FIND_USE_CMAKE_ENVIRONMENT_PATH=ON ${ARGN})
endfunction()
foreach(_variable IN ITEMS CMAKE_PREFIX_PATH JUCE_ROOT JUCE_DIR)
    _configure_in_run_folder("${_variable}=../L01" "Both versions by a relative ${_variable} in the environment"
                             "relative-env-${_variable}" FAIL "hold 2 JUCE packages")
endforeach()
_configure_in_run_folder("" "Both versions by a relative JUCE_ROOT" relative-root FAIL "hold 2 JUCE packages"
                         "-DJUCE_ROOT=../L01")
file(RELATIVE_PATH _from_source "${SOURCE_DIR}/tests/cmake/juce-version" "${_root}/relative/L01")
_configure_in_run_folder("" "Both versions by a relative CMAKE_PREFIX_PATH" relative-variable FAIL
                         "hold 2 JUCE packages" "-DCMAKE_PREFIX_PATH=${_from_source}")
_configure_in_run_folder("CMAKE_PREFIX_PATH=../L07" "One version by a relative prefix in the environment"
                         relative-one OK "JUCE 7.0.5 from ${_root}/relative/L07/lib/cmake/JUCE-7.0.5")

# A second JUCE in each layout CMake's search takes a package from: alone in its prefix it
# is taken (so the layout is one CMake searches, under the settings given), beside JUCE
# 8.0.12 in lib/cmake it stops the configuration, whichever of the two a search would take.
file(STRINGS "${SOURCE_DIR}/tests/cmake/juce-package-layouts.txt" _layouts REGEX "^[^#]")
if(NOT _layouts)
    message(FATAL_ERROR "tests/cmake/juce-package-layouts.txt lists no layout")
endif()
set(_row 0)
foreach(_layout IN LISTS _layouts)
    math(EXPR _row "${_row} + 1")
    string(REGEX MATCH "^([^ ]+) *(.*)$" _ "${_layout}")
    set(_config "${CMAKE_MATCH_1}")
    string(REPLACE "|" ";" _settings "${CMAKE_MATCH_2}")
    list(TRANSFORM _settings PREPEND "-D")
    get_filename_component(_folder "${_config}" DIRECTORY)
    get_filename_component(_file "${_config}" NAME)
    string(REGEX REPLACE "[Cc]onfig\\.cmake$" "" _stem "${_file}")
    if(_stem MATCHES "-$")
        set(_version_file "${_stem}config-version.cmake")
    else()
        set(_version_file "${_stem}ConfigVersion.cmake")
    endif()
    foreach(_prefix IN ITEMS "layout ${_row} alone" "layout ${_row} beside")
        set(_package "${_root}/${_prefix}/${_folder}")
        file(WRITE "${_package}/${_file}" "set(JUCE_MODULES_DIR \"\${CMAKE_CURRENT_LIST_DIR}/modules\")\n")
        write_basic_package_version_file("${_package}/${_version_file}" VERSION 7.0.5 COMPATIBILITY ExactVersion)
    endforeach()
    _stand_in_juce("layout ${_row} beside" 8.0.12)
    file(REAL_PATH "${_root}/layout ${_row} alone/${_folder}" _taken)
    _configure("${_config} alone" "layout-${_row}-alone" OK "JUCE 7.0.5 from ${_taken}"
               "-DCMAKE_PREFIX_PATH=${_root}/layout ${_row} alone" ${_settings})
    _configure("${_config} beside 8.0.12" "layout-${_row}-beside" FAIL "hold 2 JUCE packages"
               "-DCMAKE_PREFIX_PATH=${_root}/layout ${_row} beside" ${_settings})
endforeach()
