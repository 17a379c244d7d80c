# The hero's tests walk on the travel fixture's maps and talk to the loopback gateway peer.
rpg_add_walk_fixture(test_entities_hero)
