/*
 * Holds the Lua source that gives a script state its frame events and its coroutine scheduler.
 * Running the chunk, with an error logger and a script loader as arguments, defines the globals
 * and returns one pump function that takes a kind, a delta and the current time. Kind 1 advances
 * the frame count, fires the update listeners and then steps the waiting routines; kind 2 fires
 * lateUpdate, and other kinds fire fixedUpdate. Errors in listeners, routines and wait predicates
 * go to the logger, so one failure does not end the pass for the others.
 */
#include "engine/lua/LuaFrameScript.h"

namespace engine {

// The pointer is to a string literal: it stays valid for the whole program and must not be freed.
// The caller has to keep the function the chunk returns, since that pump is what steps the waiting
// routines. The loader must return a chunk, or nil and a message, which dofile raises at its
// caller. A second run in the same state replaces FrameEvent and Routine, and listeners added
// before it no longer fire.
const char* luaFrameScript() {
    // stepRoutines swaps its two queues before the walk, so a routine that yields again lands in
    // the other queue and is not resumed twice in one pass. Routine.wait(0.5) at time 2.0 sets
    // wake to 2.5, and the first update at or after 2.5 resumes it. After nextFrame in an update
    // listener's new routine in frame 7, the step later in frame 7 keeps it waiting until frame 8.
    // A predicate that throws ends its wait. Routine.stop only marks the coroutine; the next step
    // drops its entry.
    return R"lua(
local logError, loadScript = ...
local traceback, xpcall, select, type = debug.traceback, xpcall, select, type

-- Only text is loaded: a precompiled chunk can corrupt the machine.
local rawload, rawloadfile = load, loadfile
function load(chunk, name, _, env) return rawload(chunk, name, "t", env) end
function loadstring(text, name) return rawload(text, name, "t") end
function loadfile(name, _, env) return rawloadfile(name, "t", env) end

function dofile(name)
    local chunk, err = loadScript(name)
    if not chunk then error(err, 2) end
    return chunk()
end

local function report(err)
    return traceback(tostring(err), 2)
end

-- Listeners of one frame event. Listeners added while the event fires wait for the next frame;
-- removed ones are skipped at once and compacted afterwards.
local Event = {}
Event.__index = Event

local function newEvent(name)
    return setmetatable({ name = name, list = {}, dirty = false }, Event)
end

function Event:add(fn, owner)
    if type(fn) ~= "function" then error("FrameEvent." .. self.name .. ":add needs a function", 2) end
    self:remove(fn, owner)
    self.list[#self.list + 1] = { fn = fn, owner = owner }
end

function Event:remove(fn, owner)
    for _, listener in ipairs(self.list) do
        if listener.fn == fn and listener.owner == owner and not listener.removed then
            listener.removed = true
            self.dirty = true
            return true
        end
    end
    return false
end

function Event:fire(...)
    local list = self.list
    for i = 1, #list do
        local listener = list[i]
        if not listener.removed then
            local ok, err
            if listener.owner ~= nil then
                ok, err = xpcall(listener.fn, report, listener.owner, ...)
            else
                ok, err = xpcall(listener.fn, report, ...)
            end
            if not ok then logError("FrameEvent." .. self.name .. ": " .. err) end
        end
    end
    if self.dirty then
        local kept = {}
        for _, listener in ipairs(self.list) do
            if not listener.removed then kept[#kept + 1] = listener end
        end
        self.list = kept
        self.dirty = false
    end
end

FrameEvent = {
    update = newEvent("update"),
    lateUpdate = newEvent("lateUpdate"),
    fixedUpdate = newEvent("fixedUpdate"),
}

-- Routines: coroutines resumed by the pump after the update listeners. A routine yields
-- through Routine.nextFrame, Routine.wait (scaled seconds) or Routine.waitUntil (a predicate).
local waiting, spare = {}, {}
local now, frame = 0, 0
local stopped = setmetatable({}, { __mode = "k" })

local function schedule(co, request)
    local entry = { co = co, frame = frame }
    if type(request) == "number" then
        entry.wake = now + request
    elseif type(request) == "function" then
        entry.until_ = request
    end
    waiting[#waiting + 1] = entry
end

local function resume(co, ...)
    local ok, request = coroutine.resume(co, ...)
    if not ok then
        logError("Routine: " .. traceback(co, tostring(request)))
    elseif coroutine.status(co) ~= "dead" then
        schedule(co, request)
    end
end

local function ready(entry)
    if entry.wake then return now >= entry.wake end
    if entry.until_ then
        local ok, done = xpcall(entry.until_, report)
        if not ok then
            logError("Routine.waitUntil: " .. done)
            return true
        end
        return done
    end
    return frame > entry.frame
end

local function inRoutine(name)
    local co, main = coroutine.running()
    if co == nil or main then error("Routine." .. name .. " outside a routine", 3) end
end

Routine = {}

function Routine.start(fn, ...)
    local co = coroutine.create(fn)
    resume(co, ...)
    return co
end

function Routine.stop(co)
    stopped[co] = true
end

function Routine.nextFrame()
    inRoutine("nextFrame")
    coroutine.yield(nil)
end

function Routine.wait(seconds)
    inRoutine("wait")
    coroutine.yield(tonumber(seconds) or 0)
end

function Routine.waitUntil(predicate)
    inRoutine("waitUntil")
    coroutine.yield(predicate)
end

local function stepRoutines()
    local current = waiting
    waiting, spare = spare, current
    for i = 1, #current do
        local entry = current[i]
        current[i] = nil
        if not stopped[entry.co] then
            if ready(entry) then
                resume(entry.co)
            else
                waiting[#waiting + 1] = entry
            end
        end
    end
end

return function(kind, dt, time)
    now = time
    if kind == 1 then
        frame = frame + 1
        FrameEvent.update:fire(dt)
        stepRoutines()
    elseif kind == 2 then
        FrameEvent.lateUpdate:fire(dt)
    else
        FrameEvent.fixedUpdate:fire(dt)
    end
end
)lua";
}

}  // namespace engine
