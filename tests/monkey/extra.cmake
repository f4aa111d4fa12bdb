# The seeded random player: a short soak must end clean, and a broken game must
# be reported with its seed, the event and a replay script.
add_test(NAME monkey.soak COMMAND sh -c
  "d=$(mktemp -d) && '$<TARGET_FILE:twinkiss>' --headless --seed 3 --monkey 3000 --data-dir \"$d\"; r=$?; rm -rf \"$d\"; exit $r")
set_tests_properties(monkey.soak PROPERTIES TIMEOUT 600 PASS_REGULAR_EXPRESSION "3000 events with seed 3, every check held")
add_test(NAME monkey.reportsAFailure COMMAND sh -c
  "d=$(mktemp -d) && printf '<LevelData><level1><childsCount>1</childsCount><childOrderNum0><prefab>NoSuchThing 0</prefab><Pos>0,0,0</Pos><Rote>0,0,0,1</Rote><Scale>1,1,1</Scale></childOrderNum0></level1></LevelData>' > \"$d/levels.xml\" && '$<TARGET_FILE:twinkiss>' --headless --seed 5 --monkey 100 --data-dir \"$d\" --level-file \"$d/levels.xml\" 2>&1; r=$?; grep -q '# event 1' \"$d/monkey-replay-5.txt\" && grep -q '# here: an error line' \"$d/monkey-replay-5.txt\" || r=9; rm -rf \"$d\"; [ $r -eq 1 ] && echo REPLAY-OK")
set_tests_properties(monkey.reportsAFailure PROPERTIES TIMEOUT 120 PASS_REGULAR_EXPRESSION "monkey: seed 5, event 1: an error line: .*NoSuchThing.*REPLAY-OK")
