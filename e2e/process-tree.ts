// The memory of a process and everything it started, read from /proc in this process (no new
// process per reading, so measuring does not load the machine).
import { spawnSync } from "node:child_process";
import { existsSync, readdirSync, readFileSync } from "node:fs";

function parentOf(pid: number): number | null {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
    // The command name may hold spaces and parentheses; the fields after its last ")" do not.
    return Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
  } catch {
    return null;
  }
}

function residentKiB(pid: number): number {
  try {
    const status = readFileSync(`/proc/${pid}/status`, "utf8");
    return Number(/VmRSS:\s+(\d+)/.exec(status)?.[1] ?? 0);
  } catch {
    return 0;
  }
}

/** Every process beneath `root` (not `root` itself), as it stands now. */
export function treePids(root: number): number[] {
  const children = new Map<number, number[]>();
  for (const entry of readdirSync("/proc")) {
    const pid = Number(entry);
    if (!Number.isInteger(pid)) continue;
    const parent = parentOf(pid);
    if (parent === null) continue;
    children.set(parent, [...(children.get(parent) ?? []), pid]);
  }
  const found: number[] = [];
  const pending = [...(children.get(root) ?? [])];
  while (pending.length > 0) {
    const pid = pending.pop()!;
    found.push(pid);
    pending.push(...(children.get(pid) ?? []));
  }
  return found;
}

/** Resident memory in MiB of every process beneath `root` (not `root` itself). */
export function treeResidentMiB(root: number): number {
  const kib = treePids(root).reduce((sum, pid) => sum + residentKiB(pid), 0);
  return Math.round(kib / 1024);
}

/** CPU seconds (user + system) spent so far by `root` and every process beneath it. */
export function treeCpuSeconds(root: number): number {
  const children = new Map<number, number[]>();
  const ticks = new Map<number, number>();
  for (const entry of readdirSync("/proc")) {
    const pid = Number(entry);
    if (!Number.isInteger(pid)) continue;
    try {
      const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
      const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      const parent = Number(fields[1]);
      children.set(parent, [...(children.get(parent) ?? []), pid]);
      ticks.set(pid, Number(fields[11]) + Number(fields[12]));
    } catch {
      // gone meanwhile
    }
  }
  let total = 0;
  const pending = [root];
  while (pending.length > 0) {
    const pid = pending.pop()!;
    total += ticks.get(pid) ?? 0;
    pending.push(...(children.get(pid) ?? []));
  }
  // The kernel counts in clock ticks of 1/100 s on Linux.
  return total / 100;
}

/**
 * Every process whose environment points inside `folder` (its data and cache folders): the
 * player's helpers (network process, sandbox) are handed to init when the player goes, so its
 * tree no longer finds them.
 */
export function pidsUsingFolder(folder: string): number[] {
  const inside = `${folder}/`;
  const found: number[] = [];
  for (const entry of readdirSync("/proc")) {
    const pid = Number(entry);
    if (!Number.isInteger(pid) || pid === process.pid) continue;
    try {
      const variables = readFileSync(`/proc/${pid}/environ`, "utf8").split("\0");
      const values = variables.map((variable) => variable.slice(variable.indexOf("=") + 1));
      if (values.some((value) => value.startsWith(inside))) found.push(pid);
    } catch {
      // gone meanwhile, or not ours to read
    }
  }
  return found;
}

/**
 * Where each thread of `pid` stands, as the debugger reads it (when there is one), for a player
 * that started and never showed itself: the lines that name the cause.
 */
export function threadStacks(pid: number): string {
  if (!existsSync("/usr/bin/gdb")) return "(no debugger on this machine)";
  const read = spawnSync(
    "/usr/bin/gdb",
    ["-p", String(pid), "-batch", "-nx", "-ex", "thread apply all bt 8"],
    { encoding: "utf8", timeout: 30_000 },
  );
  const lines = `${read.stdout ?? ""}`.split("\n").filter((line) => /^(Thread|#)/.test(line));
  return lines.join("\n").slice(0, 6000) || `(gdb said nothing: ${read.stderr?.slice(0, 200)})`;
}
