-- The sample's script start-up: the host calls these while the main scene loads.
function core() end
function preload() end
function initData() end
function initModule() end
-- Native events reach the scripts here, the event name first.
function CS2LuaEvent(name, ...) end
