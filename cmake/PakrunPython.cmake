# pakrun_find_python(VAR MODULE PACKAGE PURPOSE): sets VAR to the first python3 that imports
# MODULE, Debian's before one on the PATH (a version manager's shim may lack Debian's modules).
# Without one it warns, naming the Debian PACKAGE and what will fail (PURPOSE), and sets python3.
function(pakrun_find_python strVar strModule strPackage strPurpose)
  foreach(strCandidate /usr/bin/python3 python3)
    find_program(strPython NAMES ${strCandidate} NO_CACHE)
    if(strPython)
      execute_process(COMMAND ${strPython} -c "import ${strModule}"
                      RESULT_VARIABLE nImport OUTPUT_QUIET ERROR_QUIET)
      if(nImport EQUAL 0)
        set(${strVar} ${strPython} PARENT_SCOPE)
        return()
      endif()
    endif()
    unset(strPython)
  endforeach()
  message(WARNING "no python3 with ${strModule} (${strPackage}): ${strPurpose} will fail")
  set(${strVar} python3 PARENT_SCOPE)
endfunction()
