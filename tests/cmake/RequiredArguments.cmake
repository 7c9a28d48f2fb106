# Stops a test script (cmake -P) that was not given each named -D argument.
function(quorind_require_arguments script)
    foreach(_argument IN LISTS ARGN)
        if(NOT DEFINED ${_argument} OR "${${_argument}}" STREQUAL "")
            message(FATAL_ERROR "${script} needs -D${_argument}=...")
        endif()
    endforeach()
endfunction()
