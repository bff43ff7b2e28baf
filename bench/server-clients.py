#!/usr/bin/env python3
"""Clients of the game server for bench/server-load.sh and bench/server-cluster.sh.

  race    CLIENTS clients post FIGHTS fight results each at one alias, spread
          over the targets (client c uses target c mod n); with --sources bind
          each client connects from its own loopback address (for a balancer
          in front), with --sources header it names one in X-Forwarded-For
          (for servers that trust this machine as their balancer); prints
          RACE ok failed seconds first-error
  attack  CONNECTIONS slow or idle connections from one source address (a
          third idle, a third sending a header line every 2 s, a third a body
          byte every 2 s; each reopened as soon as it is closed) while a normal
          client from another address times REQUESTS requests, each on a new
          connection; samples the server's VmRSS meanwhile; prints
          ATTACK max-ms median-ms failed rss-peak-mb open-at-start reopened

Only loopback addresses are used (the forwarded addresses are loopback ones
too), and every run is bounded in time.
"""
import argparse
import asyncio
import http.client
import resource
import statistics
import sys
import threading
import time


def split_target(text):
    host, _, port = text.rpartition(":")
    return host, int(port)


def require_loopback(host):
    if not host.startswith("127.") and host not in ("localhost", "::1"):
        sys.exit(f"server-clients: {host} is not a loopback address")


# --- race -------------------------------------------------------------------

def race(args):
    targets = [split_target(t) for t in args.targets.split(",")]
    for host, _ in targets:
        require_loopback(host)
    lock = threading.Lock()
    counts = {"ok": 0, "failed": 0, "error": ""}
    deadline = time.monotonic() + args.max_seconds

    def client(c):
        host, port = targets[c % len(targets)]
        address = f"127.77.{c // 250}.{c % 250 + 1}"
        headers = {"Content-Type": "application/x-www-form-urlencoded"}
        if args.sources == "header":
            headers["X-Forwarded-For"] = address
        source = (address, 0) if args.sources == "bind" else None
        conn = None
        ok = failed = 0
        error = ""
        for i in range(args.fights):
            if time.monotonic() > deadline:
                failed += args.fights - i
                error = error or "out of time"
                break
            won = (c + i) % 2 == 0
            body = f"uid={args.alias}&battle=1&win={1 if won else 0}&lose={0 if won else 1}"
            try:
                if conn is None:
                    conn = http.client.HTTPConnection(host, port, timeout=10, source_address=source)
                conn.request("POST", "/Brellik_Android/taisendata_post.php", body, headers)
                r = conn.getresponse()
                text = r.read()
                if r.status == 200:
                    ok += 1
                else:
                    failed += 1
                    error = error or f"HTTP {r.status} {text[:60]!r}"
                if r.getheader("Connection", "").lower() == "close":
                    conn.close()
                    conn = None
            except (OSError, http.client.HTTPException) as e:
                # Not retried: the post may have counted, and a second one
                # would make the total unprovable.
                failed += 1
                error = error or f"{type(e).__name__}: {e}"
                if conn is not None:
                    conn.close()
                conn = None
        if conn is not None:
            conn.close()
        with lock:
            counts["ok"] += ok
            counts["failed"] += failed
            counts["error"] = counts["error"] or error

    start = time.monotonic()
    threads = [threading.Thread(target=client, args=(c,)) for c in range(args.clients)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    seconds = time.monotonic() - start
    print(f"RACE {counts['ok']} {counts['failed']} {seconds:.1f} {counts['error'] or '-'}")
    return 0 if counts["failed"] == 0 else 1


# --- attack -----------------------------------------------------------------

def raise_fd_limit(needed):
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    if soft < needed:
        resource.setrlimit(resource.RLIMIT_NOFILE, (min(hard, max(needed, soft)), hard))


def vm_rss_mb(pid):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1]) / 1024
    except OSError:
        pass
    return 0.0


async def attacker(kind, host, port, source, stop, stats):
    first = True
    while not stop.is_set():
        writer = None
        try:
            reader, writer = await asyncio.open_connection(host, port, local_addr=(source, 0))
            if first:
                stats["open"] += 1
                first = False
            else:
                stats["reopened"] += 1
            if kind == 1:
                writer.write(b"GET /Brellik_Android/rankingdata_get.php HTTP/1.1\r\nHost: bench\r\n")
            elif kind == 2:
                writer.write(b"POST /Brellik_Android/userdata_post.php HTTP/1.1\r\nHost: bench\r\n"
                             b"Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 1000\r\n\r\n")
            n = 0
            while not stop.is_set():
                await writer.drain()
                try:
                    # A closed connection shows as end of file or an error.
                    data = await asyncio.wait_for(reader.read(4096), timeout=2.0)
                    if not data:
                        break
                except asyncio.TimeoutError:
                    pass
                n += 1
                if kind == 1:
                    writer.write(b"X-Slow-%d: x\r\n" % n)
                elif kind == 2:
                    writer.write(b"u")
        except (OSError, asyncio.TimeoutError):
            pass
        finally:
            if writer is not None:
                writer.close()
        if not stop.is_set():
            await asyncio.sleep(0.01)


def normal_client(host, port, source, path, requests, budget, out):
    latencies, failed = [], 0
    deadline = time.monotonic() + budget
    for _ in range(requests):
        if time.monotonic() > deadline:
            failed += 1
            continue
        start = time.monotonic()
        conn = http.client.HTTPConnection(host, port, timeout=10, source_address=(source, 0))
        try:
            conn.request("GET", path)
            r = conn.getresponse()
            r.read()
            if r.status != 200:
                failed += 1
        except (OSError, http.client.HTTPException):
            failed += 1
        finally:
            conn.close()
        latencies.append((time.monotonic() - start) * 1000)
        time.sleep(0.1)
    out["latencies"], out["failed"] = latencies, failed


async def attack_main(args):
    host, port = split_target(args.target)
    require_loopback(host)
    require_loopback(args.source)
    require_loopback(args.client_source)
    raise_fd_limit(args.connections + 256)
    stop = asyncio.Event()
    stats = {"open": 0, "reopened": 0}
    tasks = [asyncio.create_task(attacker(i % 3, host, port, args.source, stop, stats))
             for i in range(args.connections)]
    ramp_end = time.monotonic() + args.ramp_seconds
    while stats["open"] < args.connections and time.monotonic() < ramp_end:
        await asyncio.sleep(0.05)
    open_at_start = stats["open"]

    rss = {"peak": vm_rss_mb(args.pid) if args.pid else 0.0, "run": True}

    def sample():
        while rss["run"]:
            rss["peak"] = max(rss["peak"], vm_rss_mb(args.pid))
            time.sleep(0.02)

    sampler = threading.Thread(target=sample) if args.pid else None
    if sampler:
        sampler.start()
    out = {}
    client = threading.Thread(target=normal_client,
                              args=(host, port, args.client_source, args.path, args.requests, args.budget, out))
    client.start()
    while client.is_alive():
        await asyncio.sleep(0.05)
    rss["run"] = False
    if sampler:
        sampler.join()
    stop.set()
    for t in tasks:
        t.cancel()
    await asyncio.gather(*tasks, return_exceptions=True)
    lat = out["latencies"] or [0.0]
    print(f"ATTACK {max(lat):.1f} {statistics.median(lat):.1f} {out['failed']} {rss['peak']:.0f} "
          f"{open_at_start} {stats['reopened']}")
    return 0


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = p.add_subparsers(dest="command", required=True)
    r = sub.add_parser("race")
    r.add_argument("--targets", required=True, help="HOST:PORT[,HOST:PORT...]")
    r.add_argument("--alias", required=True)
    r.add_argument("--clients", type=int, default=64)
    r.add_argument("--fights", type=int, default=500)
    r.add_argument("--sources", choices=("none", "bind", "header"), default="none")
    r.add_argument("--max-seconds", type=float, default=120)
    a = sub.add_parser("attack")
    a.add_argument("--target", required=True, help="HOST:PORT")
    a.add_argument("--source", default="127.0.0.2", help="the attacker's address")
    a.add_argument("--client-source", default="127.0.0.1", help="the normal client's address")
    a.add_argument("--connections", type=int, default=2000)
    a.add_argument("--requests", type=int, default=20)
    a.add_argument("--path", default="/Brellik_Android/rankingdata_get.php")
    a.add_argument("--pid", type=int, default=0, help="the server's process id, for VmRSS")
    a.add_argument("--ramp-seconds", type=float, default=5)
    a.add_argument("--budget", type=float, default=40, help="seconds for the normal client's requests")
    args = p.parse_args()
    if args.command == "race":
        return race(args)
    return asyncio.run(attack_main(args))


if __name__ == "__main__":
    sys.exit(main())
