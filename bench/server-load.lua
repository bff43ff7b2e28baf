-- wrk script of bench/server-load.sh. Arguments: MODE PLAYERS THREADS
--   nginx    GET /                      (the fixed body of the reference server)
--   mydata   mydata_get of a random seeded player
--   ranking  rankingdata_get
--   upload   userdata_post of a random seeded player (an update)
--   seed     userdata_post of players 0 .. PLAYERS-1, over and over
-- Prints one line: RESULT requests/s acknowledged/s p99-ms errors
local threads, counter = {}, 0

function setup(thread)
  thread:set("id", counter)
  counter = counter + 1
  table.insert(threads, thread)
end

local function uid(i)
  return string.format("b%011d", i)
end

local function upload(i, tap)
  local body = "uid=" .. uid(i) .. "&name=Bench+" .. (i % 1000) .. "&heroimage=" .. (i % 50) ..
    "&tenseicount=" .. (1 + i % 200) .. "&mugenstage=" .. (i % 500) .. "&kakin=0&tap=" .. tap ..
    "&boss=" .. (i % 15) .. "&kakera=0&crystal=0&battle=0&win=0&lose=0&localnum=1"
  return wrk.format("POST", "/Brellik_Android/userdata_post.php",
    { ["Content-Type"] = "application/x-www-form-urlencoded" }, body)
end

function init(args)
  mode = args[1]
  players = tonumber(args[2] or "100000")
  nthreads = tonumber(args[3] or "1")
  math.randomseed(id * 7919 + os.time())
  nextSeed = id
end

function request()
  if mode == "mydata" then
    return wrk.format("GET", "/Brellik_Android/mydata_get.php?uid=" .. uid(math.random(0, players - 1)))
  elseif mode == "ranking" then
    return wrk.format("GET", "/Brellik_Android/rankingdata_get.php")
  elseif mode == "upload" then
    return upload(math.random(0, players - 1), math.random(1, 1000000))
  elseif mode == "seed" then
    -- Round and round until the caller has seen every player: wrk spends one
    -- request of the first thread on checking the script.
    local i = nextSeed % players
    nextSeed = nextSeed + nthreads
    return upload(i, i)
  end
  return wrk.format("GET", "/")
end

function done(summary, latency, requests)
  local seconds = summary.duration / 1e6
  local e = summary.errors
  local errors = e.connect + e.read + e.write + e.timeout + e.status
  io.write(string.format("RESULT %.0f %.0f %.2f %d\n", summary.requests / seconds,
    (summary.requests - e.status) / seconds, latency:percentile(99.0) / 1000, errors))
end
