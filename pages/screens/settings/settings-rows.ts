// The settings cards as data: each row's label, field and how its value reads, in both forms.
import type { NumericSetting, ToggleSetting } from "../../playback/settings";

export type SettingRow =
  | {
      kind: "stepper";
      field: NumericSetting;
      wide: string;
      compact: string;
      wideSuffix: string;
      compactSuffix: string;
    }
  | { kind: "toggle"; field: ToggleSetting; wide: string; compact: string };

export type CardIcon = "headphones" | "timer" | "sliders" | "warning";

export interface SettingsCard {
  title: string;
  icon: CardIcon;
  rows: SettingRow[];
}

export const SETTINGS_CARDS: readonly SettingsCard[] = [
  {
    title: "Playback",
    icon: "headphones",
    rows: [
      {
        kind: "stepper",
        field: "defaultVolume",
        wide: "Default Volume",
        compact: "Default Volume",
        wideSuffix: "%",
        compactSuffix: "%",
      },
      {
        kind: "toggle",
        field: "autoplayNext",
        wide: "Autoplay Next Track",
        compact: "Autoplay Next Track",
      },
      {
        kind: "toggle",
        field: "levelLoudness",
        wide: "Level loudness",
        compact: "Level loudness",
      },
      {
        kind: "stepper",
        field: "levelTargetLufs",
        wide: "Loudness target",
        compact: "Loudness target",
        wideSuffix: " LUFS",
        compactSuffix: " LUFS",
      },
    ],
  },
  {
    title: "Session Controls",
    icon: "timer",
    rows: [
      {
        kind: "stepper",
        field: "gapSeconds",
        wide: "Default Gap Between Routines",
        compact: "Default Gap",
        wideSuffix: " sec",
        compactSuffix: "s",
      },
      {
        kind: "stepper",
        field: "playlistRepeats",
        wide: "Default Playlist Repeats",
        compact: "Default Repeats",
        wideSuffix: "x",
        compactSuffix: "x",
      },
      {
        kind: "toggle",
        field: "backToBack",
        wide: "Back-to-Back Mode Default",
        compact: "Back-to-Back Default",
      },
    ],
  },
  {
    title: "Coach Display",
    icon: "sliders",
    rows: [
      {
        kind: "toggle",
        field: "showCountdown",
        wide: "Show Countdown Timer",
        compact: "Show Countdown",
      },
      {
        kind: "toggle",
        field: "flashBeats",
        wide: "Flash on the Beeps",
        compact: "Flash on Beeps",
      },
      {
        kind: "stepper",
        field: "countdownSeconds",
        wide: "Countdown Before Routine",
        compact: "Countdown Time",
        wideSuffix: " sec",
        compactSuffix: "s",
      },
    ],
  },
  {
    title: "Warnings",
    icon: "warning",
    rows: [
      {
        kind: "toggle",
        field: "showPauseWarning",
        wide: "Show Pause Safety Warning",
        compact: "Show Pause Warning",
      },
      {
        kind: "toggle",
        field: "showSkipWarning",
        wide: "Show Skip Track Warning",
        compact: "Show Skip Warning",
      },
    ],
  },
];
