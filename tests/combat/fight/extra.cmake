# The battle control's tests walk the hero on the travel fixture's maps and read its commands
# at the loopback gateway peer.
rpg_add_walk_fixture(test_combat_fight)
