# Real Ogg Vorbis fixtures: tones written as WAV by a small program, then encoded by oggenc.
# Each tone is NAME:CHANNELS:RATE:FRAMES; the tests expect these values back.
find_program(RPG_OGGENC oggenc REQUIRED)
add_executable(wav_tone ${CMAKE_SOURCE_DIR}/tests/fixtures/audio/WavTone.cpp)
set(audio_out ${CMAKE_BINARY_DIR}/fixtures/audio)
set(audio_fixtures "")
foreach(tone IN ITEMS "mono-22050:1:22050:11025" "stereo-44100:2:44100:55125")
    string(REPLACE ":" ";" fields ${tone})
    list(GET fields 0 name)
    list(GET fields 1 channels)
    list(GET fields 2 rate)
    list(GET fields 3 frames)
    add_custom_command(
        OUTPUT ${audio_out}/${name}.ogg
        COMMAND ${CMAKE_COMMAND} -E make_directory ${audio_out}
        COMMAND wav_tone ${audio_out}/${name}.wav ${channels} ${rate} ${frames}
        COMMAND ${RPG_OGGENC} --quiet -o ${audio_out}/${name}.ogg ${audio_out}/${name}.wav
        DEPENDS wav_tone
        COMMENT "Encoding the Ogg Vorbis fixture ${name}")
    list(APPEND audio_fixtures ${audio_out}/${name}.ogg)
endforeach()
add_custom_target(audio_fixtures DEPENDS ${audio_fixtures})
if(TARGET test_engine_audio)
    add_dependencies(test_engine_audio audio_fixtures)
    target_compile_definitions(test_engine_audio PRIVATE RPG_AUDIO_FIXTURES="${audio_out}")
endif()
