# The spawner's tests place robots on the hero's travel maps.
rpg_add_walk_fixture(test_combat_autobattle)
