-- Ardour 7, headless (ardour7-lua on the Dummy backend), with every plug-in of the bundle.
--   ardour7-lua ardour_session.lua create SESSION_DIR NAME
--     A session with one mono track per plug-in (the dummy input: a constant 0.5), each
--     plug-in's control set, the engine left to process, each track's meter read, the
--     transport rolled, the session saved and closed.
--   ardour7-lua ardour_session.lua verify SESSION_DIR NAME
--     The session opened again (in a second process: reopening in the same one deadlocks
--     Ardour 7.3): every plug-in found on its track with the values set.
--   ardour7-lua ardour_session.lua keys-create SESSION_DIR NAME PRESET_LABEL
--     A session with one MIDI track, "keys", whose instrument is audio_osc_a with one of the
--     bundle's presets loaded and its Gate on; saved and closed. Ardour 7's Lua cannot make a
--     MIDI region: the test writes one into the saved session.
--   ardour7-lua ardour_session.lua keys-play SESSION_DIR NAME EXPORT_PRESET_ID EXPORT_DIR SECONDS NOTES
--     That session opened again with its region of NOTES notes on "keys", exported from 0 to
--     SECONDS (at 48 kHz) into EXPORT_DIR/keys.wav with the given export preset
--     (freewheeling: no period is dropped).
--   ardour7-lua ardour_session.lua inserts-create SESSION_DIR NAME
--     A session with one mono track, "tone", and the three effects inserted on it at their
--     defaults, as a user drops them there: vol_add, then line_drop, then big_delay (found by
--     the names hosts list them under); saved and closed. The test writes an audio region of
--     a tone into the saved session.
--   ardour7-lua ardour_session.lua inserts-play SESSION_DIR NAME EXPORT_PRESET_ID EXPORT_DIR SECONDS
--     That session opened again with its region on "tone", exported as keys-play does.
-- A failed check raises an error: ardour7-lua then prints "Error: ..." and exits 1.

local phase, dir, name = arg[1], arg[2], arg[3]
assert(phase and dir and name, "usage: create|verify|keys-create|keys-play|inserts-create|inserts-play SESSION_DIR NAME ...")

local project = "urn:zr-modules:"
-- deliverable, controls to set (by their names), the meter level expected afterwards: a
-- number (within 1e-3) or "sound" (a peak above 0.1)
local plugins = {
	{ "vol_add", { ["Level: 10=100%"] = 5 }, 0.25 },            -- 0.5 x 0.5
	{ "audio_osc_a", { ["Active"] = 1, ["Waveform A"] = 1 }, "sound" },
	{ "multi_osc4", { ["Active"] = 1 }, "sound" },
	{ "multi_osc_out8", { ["Active"] = 1 }, "sound" },
	{ "spectral_osc8", { ["Active"] = 1, ["Level 1"] = 5 }, "sound" },
	-- Active through Ardour's worker; 500 samples, beyond the pin's 174, kept in the session;
	-- the dry 0.5 beside the echo of 0.5
	{ "big_delay", { ["Active"] = 1, ["Time Mode"] = 2, ["Delay_Time"] = 500 }, 1.0 },
	-- still in its active phase, the longest (from the plug-in's start: a busy machine takes
	-- seconds to make the session)
	{ "line_drop", { ["Drop Out Level (10=100%)"] = 2.5, ["Active Time(s)"] = 30 }, 0.5 },
}

local function check(cond, msg)
	if not cond then error("CHECK FAILED: " .. msg, 0) end
	print("ok: " .. msg)
end

-- Ardour numbers a plug-in's parameters by control input: name -> that number.
local function parameters(proc)
	local plug = proc:to_insert():plugin(0)
	local byName, n = {}, 0
	for i = 0, plug:parameter_count() - 1 do
		local port, ok = plug:nth_parameter(i, true)
		if ok[2] and plug:parameter_is_input(port) and plug:parameter_is_control(port) then
			byName[plug:parameter_label(port)] = n
			n = n + 1
		end
	end
	return byName
end

local be = AudioEngine:set_backend("None (Dummy)", "", "")
check(not be:isnil(), "dummy backend")
check(be:set_device_name("DC -6dBFS (+.5)") == 0, "dummy input: a constant 0.5")
check(be:set_buffer_size(256) == 0, "block of 256")

if phase == "create" then
	check(create_session(dir, name, 48000) ~= nil, "create_session")
	local listed = {}
	for p in ARDOUR.LuaAPI.list_plugins():iter() do listed[p.unique_id] = true end
	local tracks = {}
	for _, p in ipairs(plugins) do
		local uri = project .. p[1]
		check(listed[uri], "Ardour lists " .. uri)
		local track = Session:new_audio_track(1, 1, nil, 1, p[1], ARDOUR.PresentationInfo.max_order,
		                                      ARDOUR.TrackMode.Normal, true):front()
		-- A stopped track passes its input on only when it monitors it.
		track:monitoring_control():set_value(ARDOUR.MonitorChoice.MonitorInput, PBD.GroupControlDisposition.NoGroup)
		local proc = ARDOUR.LuaAPI.new_plugin(Session, uri, ARDOUR.PluginType.LV2, "")
		check(not proc:isnil(), "new_plugin " .. uri)
		check(track:add_processor_by_index(proc, 0, nil, true) == 0, "add " .. p[1] .. " to its track")
		local index = parameters(proc)
		for control, value in pairs(p[2]) do
			check(index[control] ~= nil, p[1] .. " has the control '" .. control .. "'")
			check(ARDOUR.LuaAPI.set_processor_param(proc, index[control], value), "set " .. p[1] .. " " .. control)
		end
		tracks[#tracks + 1] = { track, p }
	end

	-- Let the engine run the tracks, then read each meter: the peak over a while, read again
	-- while one is not there yet (the worker allocates big_delay's memory when it gets to it,
	-- a busy machine drops periods), up to ATTEMPTS times, since each level is a state that stays.
	local ATTEMPTS = 40
	local function level(t)
		return 10 ^ (t[1]:peak_meter():meter_level(0, ARDOUR.MeterType.MeterPeak) / 20)
	end
	local function reached(t, l)
		if t[2][3] == "sound" then return l > 0.1 end
		return math.abs(l - t[2][3]) < 1e-3
	end
	for attempt = 1, ATTEMPTS do
		for _, t in ipairs(tracks) do t[1]:peak_meter():reset_max() end
		sleep(0.4)
		local all = true
		for _, t in ipairs(tracks) do all = all and reached(t, level(t)) end
		if all or attempt == ATTEMPTS then
			print(string.format("meters read %d time(s)", attempt))
			break
		end
	end
	for _, t in ipairs(tracks) do
		local l = level(t)
		print(string.format("meter %s %.6f", t[2][1], l))
		if t[2][3] == "sound" then
			check(l > 0.1, t[2][1] .. " sounds")
		else
			check(reached(t, l), string.format("%s at %.3f", t[2][1], t[2][3]))
		end
	end

	Session:request_roll(ARDOUR.TransportRequestSource.TRS_UI)
	local rolled = false
	for _ = 1, ATTEMPTS do
		sleep(0.1)
		rolled = Session:transport_rolling() and Session:transport_sample() > 0
		if rolled then break end
	end
	check(rolled, "transport rolled")
	Session:request_stop(false, false, ARDOUR.TransportRequestSource.TRS_UI)
	for _ = 1, ATTEMPTS do
		if not Session:transport_rolling() then break end
		sleep(0.1)
	end
	check(Session:save_state("", false, false, false, false, false) == 0, "save_state")
	close_session()

elseif phase == "keys-create" then
	local label = arg[4]
	check(create_session(dir, name, 48000) ~= nil, "create_session")
	local info = ARDOUR.LuaAPI.new_plugin_info(project .. "audio_osc_a", ARDOUR.PluginType.LV2)
	check(not info:isnil(), "audio_osc_a is an instrument Ardour can put on a MIDI track")
	local tracks = Session:new_midi_track(ARDOUR.ChanCount(ARDOUR.DataType("midi"), 1),
	                                      ARDOUR.ChanCount(ARDOUR.DataType("audio"), 1), false, info, nil, nil, 1,
	                                      "keys", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true, false)
	check(tracks:size() == 1, "a MIDI track with audio_osc_a")
	local proc = tracks:front():nth_plugin(0)
	check(not proc:isnil(), "audio_osc_a on the MIDI track")
	local plug = proc:to_insert():plugin(0)
	local preset = plug:preset_by_label(label)
	check(preset ~= nil, "Ardour lists the preset '" .. label .. "'")
	check(plug:load_preset(preset), "load the preset '" .. label .. "'")
	local index = parameters(proc)
	check(ARDOUR.LuaAPI.get_processor_param(proc, index["Active"], true) == 1, "the preset switched Active on")
	-- Ardour's bypass switch is Active: bypassed, the instrument is off.
	proc:to_insert():enable(false)
	check(ARDOUR.LuaAPI.get_processor_param(proc, index["Active"], true) == 0, "bypass switches Active off")
	proc:to_insert():enable(true)
	check(ARDOUR.LuaAPI.get_processor_param(proc, index["Active"], true) == 1, "enabled again, Active is on")
	check(ARDOUR.LuaAPI.set_processor_param(proc, index["Gate"], 1), "Gate on")
	check(Session:save_state("", false, false, false, false, false) == 0, "save_state")
	close_session()

elseif phase == "keys-play" or phase == "inserts-play" then
	local exportPreset, exportDir, seconds, notes = arg[4], arg[5], tonumber(arg[6]), tonumber(arg[7])
	check(load_session(dir, name) ~= nil, "load_session")
	local track = phase == "keys-play" and "keys" or "tone"
	local route = Session:route_by_name(track)
	check(not route:isnil(), "track " .. track)
	local regions = route:to_track():playlist():region_list()
	check(regions:size() == 1, "one region on " .. track)
	if phase == "keys-play" then
		local found = 0
		for r in regions:iter() do found = ARDOUR.LuaAPI.note_list(r:to_midiregion():model()):size() end
		check(found == notes, string.format("the region holds %d notes", found))
	end
	local export = Session:simple_export()
	check(export:set_preset(exportPreset), "the export preset")
	export:set_folder(exportDir)
	export:set_name(track)
	export:set_range(0, math.floor(seconds * 48000))
	check(export:check_outputs(), "the master bus has outputs to export")
	check(export:run_export(), "export")
	close_session()

elseif phase == "inserts-create" then
	check(create_session(dir, name, 48000) ~= nil, "create_session")
	local byName = {}
	for p in ARDOUR.LuaAPI.list_plugins():iter() do byName[p.name] = p.unique_id end
	-- One output: the master bus's first channel gets the track as it leaves its fader, with
	-- no panner between.
	local track = Session:new_audio_track(1, 1, nil, 1, "tone", ARDOUR.PresentationInfo.max_order,
	                                      ARDOUR.TrackMode.Normal, true):front()
	-- Each inserted first, so that the chain runs vol_add, line_drop, big_delay.
	for _, p in ipairs({ { "big_delay", "ZR Big Delay" }, { "line_drop", "ZR Line Drop" },
	                     { "vol_add", "ZR Volume Adjust + Adder" } }) do
		check(byName[p[2]] == project .. p[1], "Ardour lists " .. project .. p[1] .. " as '" .. p[2] .. "'")
		local proc = ARDOUR.LuaAPI.new_plugin(Session, project .. p[1], ARDOUR.PluginType.LV2, "")
		check(not proc:isnil(), "new_plugin " .. p[1])
		check(track:add_processor_by_index(proc, 0, nil, true) == 0, "insert " .. p[1] .. " on the track")
	end
	local delay = parameters(track:nth_plugin(2))
	local proc = track:nth_plugin(2)
	check(proc:to_insert():plugin(0):unique_id() == project .. "big_delay", "big_delay last")
	check(ARDOUR.LuaAPI.get_processor_param(proc, delay["Active"], true) == 1, "big_delay starts with Active on")
	check(ARDOUR.LuaAPI.get_processor_param(proc, delay["Dry Level"], true) == 10, "and the dry signal at full level")
	check(Session:save_state("", false, false, false, false, false) == 0, "save_state")
	close_session()

elseif phase == "verify" then
	check(load_session(dir, name) ~= nil, "load_session")
	for _, p in ipairs(plugins) do
		local route = Session:route_by_name(p[1])
		check(not route:isnil(), "track " .. p[1])
		local proc = route:nth_plugin(0)
		check(not proc:isnil(), p[1] .. " on its track")
		check(proc:to_insert():plugin(0):unique_id() == project .. p[1], p[1] .. " is " .. project .. p[1])
		local index = parameters(proc)
		for control, value in pairs(p[2]) do
			local got = ARDOUR.LuaAPI.get_processor_param(proc, index[control], true)
			check(math.abs(got - value) < 1e-6, string.format("%s %s = %g", p[1], control, got))
		end
	end
	close_session()
else
	error("unknown phase " .. phase, 0)
end
print("PASS " .. phase)
