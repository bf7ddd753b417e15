// Drops from the file manager, which the window shell takes: it asks which zone is under the
// pointer while the drag moves, and hands over the drop, whose files come through one picker
// opened at once. Where the drop lands decides what it becomes, as for any drop.
import { signal, type Signal } from "@preact/signals-core";
import {
  parseDesktopDrop,
  pickedFolderDrop,
  takenDesktopDrop,
  unreadableDrop,
} from "../../library/desktop-drop";
import type { TakenDrop } from "../../library/entries";
import { shellBridge } from "../../desktop/shell-bridge";

export interface DesktopDrags {
  /** The zone a drag from the file manager is over, named as its `data-drop-zone`. */
  zone: Signal<string | null>;
  /**
   * Counts the desktop drags that ended. The web view still tells the page a desktop drag entered
   * a zone, but the shell takes its drop, so each zone's own highlight goes out on this too.
   */
  ended: Signal<number>;
}

export function createDesktopDrags(): DesktopDrags {
  return {
    zone: signal<string | null>(null, { name: "desktopDragZone" }),
    ended: signal(0, { name: "desktopDragsEnded" }),
  };
}

/** What each zone makes of a drop. */
export type DropTargets = Record<string, (drop: TakenDrop) => Promise<void>>;

export function zoneAt(doc: Document, x: number, y: number): string | null {
  const element = doc.elementFromPoint(x, y);
  return element?.closest<HTMLElement>("[data-drop-zone]")?.dataset["dropZone"] ?? null;
}

function point(value: unknown): { x: number; y: number } | null {
  if (typeof value !== "object" || value === null) return null;
  const { x, y } = value as Record<string, unknown>;
  return typeof x === "number" && typeof y === "number" ? { x, y } : null;
}

/** A picker that is used once and goes; `multiple` files, or one folder where `folder` is set. */
export function pickOnce(doc: Document, folder: boolean, picked: (files: File[]) => void): void {
  const picker = doc.createElement("input");
  picker.type = "file";
  picker.multiple = true;
  picker.hidden = true;
  if (folder) picker.webkitdirectory = true;
  picker.addEventListener("change", () => {
    const files = Array.from(picker.files ?? []);
    picker.remove();
    picked(files);
  });
  picker.addEventListener("cancel", () => picker.remove());
  doc.body.append(picker);
  picker.click();
}

function report(run: Promise<void>): void {
  // The import names what it could not take in its own report.
  run.catch((error: unknown) => console.error("Import failed:", error));
}

/**
 * Hears the shell's drags and answers its drops (through the bridge on `shell`, the page's
 * window unless a test says) while the player screen is up.
 */
export function listenForDesktopDrops(
  win: Window,
  targets: DropTargets,
  drags: DesktopDrags,
  shell: EventTarget = win,
): () => void {
  const doc = win.document;
  const { zone: desktopDragZone, ended: desktopDragsEnded } = drags;
  const bridge = shellBridge(shell);
  const stopHearing = bridge.on("desktopDrag", (value) => {
    const at = point(value);
    desktopDragZone.value = at ? zoneAt(doc, at.x, at.y) : null;
    if (!at) desktopDragsEnded.value++;
  });
  const stopAnswering = bridge.answer("desktopDrop", (value): "taken" | "ignored" => {
    desktopDragZone.value = null;
    desktopDragsEnded.value++;
    const drop = parseDesktopDrop(value);
    if (!drop) return "ignored";
    const zone = drop.zone ?? zoneAt(doc, drop.x!, drop.y!);
    const importDrop = zone !== null ? targets[zone] : undefined;
    if (!importDrop) return "ignored";
    if (drop.files === 0) {
      report(importDrop(takenDesktopDrop(drop, [])!));
      return "taken";
    }
    // Opened while the shell's call runs: the shell answers this picker with the dropped files.
    pickOnce(doc, false, (files) =>
      report(importDrop(takenDesktopDrop(drop, files) ?? unreadableDrop(drop))),
    );
    return "taken";
  });
  return () => {
    stopHearing();
    stopAnswering();
    desktopDragZone.value = null;
  };
}

/**
 * "Choose a folder": in the player's window the shell shows its folder chooser and hands the
 * folder over as a drop on `zone`; in a plain browser a folder picker gives the files.
 */
export function chooseFolder(win: Window, zone: string, importDrop: DropTargets[string]): void {
  const bridge = shellBridge(win);
  if (bridge.listens) {
    // The shell's chooser answers with a drop; a refused call leaves the coach to press again.
    bridge.call("chooseFolder", zone).catch((error: unknown) => {
      console.warn("The folder chooser did not open:", error);
    });
    return;
  }
  pickOnce(win.document, true, (files) => {
    const drop = pickedFolderDrop(files);
    if (drop && drop.entries.length > 0) report(importDrop(drop));
  });
}
