# Encodes every WAV under WAV_DIR to an MP3 at the same relative path under OUT_DIR.
file(GLOB_RECURSE wavs RELATIVE ${WAV_DIR} ${WAV_DIR}/*.wav)
foreach(wav ${wavs})
  string(REGEX REPLACE "\\.wav$" ".mp3" mp3 ${wav})
  get_filename_component(dir ${OUT_DIR}/${mp3} DIRECTORY)
  file(MAKE_DIRECTORY ${dir})
  execute_process(COMMAND ${LAME} --quiet -b 96 ${WAV_DIR}/${wav} ${OUT_DIR}/${mp3}
                  RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "lame failed on ${wav}")
  endif()
endforeach()
