# The facade's route tests read maps written by the world tests' map writer; its battle
# tests read what the client sends through the network tests' loopback gateway.
rpg_add_walk_fixture(test_script)
