# Makes the demo school's test media with ffmpeg: a 10 s live stream cut into 2 s MPEG-TS
# segments (live0.ts … live4.ts) and a 6 s mp4 recording, both a test picture with a tone.
# Run with -DOUT=<folder>. Without ffmpeg, or when it fails, nothing is written and the demo
# school serves empty segments and no mp4 instead.
find_program(FFMPEG ffmpeg)
if(NOT FFMPEG)
  message(STATUS "fakeschool media: ffmpeg not found; the demo streams stay without pictures")
  return()
endif()
set(tmp "${OUT}.tmp")
file(REMOVE_RECURSE "${tmp}")
file(MAKE_DIRECTORY "${tmp}")
set(source -f lavfi -i testsrc=size=640x360:rate=25 -f lavfi -i sine=frequency=440:sample_rate=44100)
set(codecs -c:v libx264 -preset ultrafast -pix_fmt yuv420p -g 25 -keyint_min 25 -c:a aac)
execute_process(
  COMMAND ${FFMPEG} -v error -nostdin -y ${source} -t 10 ${codecs}
          -f hls -hls_time 2 -hls_list_size 0 -hls_segment_filename ${tmp}/live%d.ts ${tmp}/live.m3u8
  RESULT_VARIABLE live_rc)
execute_process(
  COMMAND ${FFMPEG} -v error -nostdin -y ${source} -t 6 ${codecs} -movflags +faststart ${tmp}/recording.mp4
  RESULT_VARIABLE mp4_rc)
if(live_rc EQUAL 0 AND mp4_rc EQUAL 0 AND EXISTS "${tmp}/live4.ts")
  file(REMOVE_RECURSE "${OUT}")
  file(RENAME "${tmp}" "${OUT}")
  file(TOUCH "${OUT}/stamp")
else()
  message(WARNING "fakeschool media: ffmpeg failed (${live_rc}, ${mp4_rc}); the demo streams stay without pictures")
  file(REMOVE_RECURSE "${tmp}")
endif()
