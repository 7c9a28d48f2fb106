# A path as a file(GLOB) pattern that matches it alone: brackets, "*" and "?" as themselves,
# so that a checkout, a build folder or a prefix may have them in its name.
function(quorind_glob_literal path out)
    string(REGEX REPLACE "([][*?])" "[\\1]" path "${path}")
    set(${out} "${path}" PARENT_SCOPE)
endfunction()
