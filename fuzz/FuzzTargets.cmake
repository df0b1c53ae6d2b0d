# The fuzz targets: each is fuzz/<name>_fuzz.cpp with its seed corpus in
# fuzz/corpus/<name>/. Shared by the libFuzzer build (fuzz/CMakeLists.txt)
# and the replay programs of the test build (fuzz/replay.cmake).
set(LEVELMODULE_FUZZ_TARGETS
    ini_file
    class_schema
    object_xml
    text_convert
    text_numbers
    split_words
    operators
    snapshot
    date_time
    level_exp
    pace_file
    players_file
    accept_file)
set(LEVELMODULE_FUZZ_DIR ${CMAKE_CURRENT_LIST_DIR})
