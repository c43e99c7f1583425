# cmake -DCLI=lumetra-cli -DOUT=DIR -DTEMPLATE=lumetra-cli.1.in -P cli_docs.cmake
# Writes lumetra-cli.1 (the template with the commands of lumetra-cli's table in
# place of @COMMANDS@) and the bash, zsh and fish completions into DIR.
function(dump what into)
  execute_process(COMMAND ${CLI} --dump-grammar ${what} OUTPUT_VARIABLE text RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "${CLI} --dump-grammar ${what} failed")
  endif()
  set(${into} "${text}" PARENT_SCOPE)
endfunction()

dump(man commands)
file(READ ${TEMPLATE} page)
string(REPLACE "@COMMANDS@\n" "${commands}" page "${page}")
file(WRITE ${OUT}/lumetra-cli.1 "${page}")
dump(bash text)
file(WRITE ${OUT}/lumetra-cli.bash "${text}")
dump(zsh text)
file(WRITE ${OUT}/_lumetra-cli "${text}")
dump(fish text)
file(WRITE ${OUT}/lumetra-cli.fish "${text}")
