// One clickable drop zone with its hidden file picker, and "Choose a folder" beside it.
import type { ComponentChildren } from "preact";
import { FolderOpen } from "lucide-preact";
import { useEffect, useRef, useState } from "preact/hooks";
import type { TakenDrop } from "../../library/entries";
import { PICKER_ACCEPT, type DropEventLike } from "../../library/import-steps";
import { chooseFolder } from "./desktop-drops";
import { createZoneHighlight, takePickedFiles } from "./drop-zone";
import { useScreens } from "../app/app-context";

interface DropZoneProps {
  name: string;
  class?: string;
  onDrop(event: DropEventLike): void;
  onPick(files: File[]): void;
  /** A chosen folder, handled as a drop of that folder on this zone. */
  onFolder(drop: TakenDrop): Promise<void>;
  children: ComponentChildren;
}

export function DropZone({ name, class: cls, onDrop, onPick, onFolder, children }: DropZoneProps) {
  const screens = useScreens();
  const { zone: desktopDragZone, ended: desktopDragsEnded } = screens.desktopDrags;
  const picker = useRef<HTMLInputElement>(null);
  const [highlight] = useState(createZoneHighlight);
  const ended = desktopDragsEnded.value;
  useEffect(() => highlight.leave(), [ended, highlight]);
  const lit = highlight.lit.value || desktopDragZone.value === name;
  return (
    <>
      <div
        class={`drop-zone ${cls ?? ""} ${lit ? "is-highlighted" : ""}`}
        data-drop-zone={name}
        role="button"
        tabIndex={0}
        onClick={() => picker.current?.click()}
        onKeyDown={(event) => {
          if (event.key === "Enter") picker.current?.click();
        }}
        onDragEnter={highlight.enter}
        onDragOver={highlight.over}
        onDragLeave={highlight.leave}
        onDrop={(event) => {
          highlight.drop();
          onDrop(event);
        }}
      >
        {children}
        <input
          ref={picker}
          type="file"
          multiple
          accept={PICKER_ACCEPT}
          hidden
          data-picker={name}
          onClick={(event) => event.stopPropagation()}
          onChange={(event) => onPick(takePickedFiles(event.currentTarget))}
        />
      </div>
      <button
        type="button"
        class="ghost-button drop-zone-folder"
        data-choose-folder={name}
        onClick={() => chooseFolder(window, name, onFolder)}
      >
        <FolderOpen size={14} />
        Choose a folder
      </button>
    </>
  );
}
