// The settings screen in its wide page and compact panel; both edit the one settings record.
import {
  Check,
  Headphones,
  LogOut,
  Save,
  SlidersHorizontal,
  Timer,
  TriangleAlert,
} from "lucide-preact";
import { isBackendConfigured, useSignOut } from "../../account";
import { accountControl } from "../layout/account-control";
import { usePlayer, useScreens } from "../app/app-context";
import { Stepper, Switch } from "../ui/controls";
import { CloudCard } from "./cloud-card";
import { PhoneRemoteCard } from "./phone-remote-card";
import { SoundOutputCard } from "./sound-output-card";
import { NOT_KEPT_TEXT, SAVED_TEXT } from "./save-confirmation";
import { SETTINGS_CARDS, type CardIcon, type SettingRow } from "./settings-rows";
import { useAccount } from "../../account";

const ICONS: Record<CardIcon, typeof Headphones> = {
  headphones: Headphones,
  timer: Timer,
  sliders: SlidersHorizontal,
  warning: TriangleAlert,
};

function Row({ row, compact }: { row: SettingRow; compact: boolean }) {
  const { settings } = usePlayer();
  const record = settings.settings.value;
  const label = compact ? row.compact : row.wide;
  return (
    <div class="setting-row" data-setting={row.field}>
      <span class="setting-label">{label}</span>
      {row.kind === "stepper" ? (
        <Stepper
          label={label}
          glyphs={compact ? "icons" : "text"}
          value={`${record[row.field]}${compact ? row.compactSuffix : row.wideSuffix}`}
          onMinus={() => settings.stepSetting(row.field, -1)}
          onPlus={() => settings.stepSetting(row.field, 1)}
        />
      ) : (
        <Switch
          label={label}
          tone="pink"
          on={record[row.field]}
          onToggle={() => settings.toggleSetting(row.field)}
        />
      )}
    </div>
  );
}

function Cards({ compact }: { compact: boolean }) {
  return (
    <>
      {SETTINGS_CARDS.map((card) => {
        const Icon = ICONS[card.icon];
        return (
          <section key={card.title} class={`settings-card ${compact ? "compact" : ""}`}>
            <h2 class="settings-card-title">
              <span class={`settings-tile ${card.icon === "warning" ? "warning" : ""}`}>
                <Icon size={compact ? 14 : 18} />
              </span>
              {card.title}
            </h2>
            {card.rows.map((row) => (
              <Row key={row.field} row={row} compact={compact} />
            ))}
          </section>
        );
      })}
    </>
  );
}

export function SettingsPage() {
  const screens = useScreens();
  const { saveConfirmation, savedSettings } = screens;
  return (
    <div class="settings-page page-span">
      <header class="page-header settings-header">
        <div>
          <p class="small-caps cyan">RIVO System Settings</p>
          <h1 class="page-title">Settings</h1>
        </div>
        <div class="save-area">
          {saveConfirmation.shown.value && (
            <span
              class={`saved-notice ${saveConfirmation.kept.value ? "" : "is-refused"}`}
              role="status"
              data-saved-notice
            >
              {saveConfirmation.kept.value && <Check size={14} />}
              {saveConfirmation.kept.value ? SAVED_TEXT : NOT_KEPT_TEXT}
            </span>
          )}
          {/* Every change applies and is kept at once; the press writes it again to make sure. */}
          <button
            type="button"
            class="gradient-button save-button"
            onClick={() => saveConfirmation.confirm(savedSettings.saveNow())}
          >
            <Save size={16} />
            Save Settings
          </button>
        </div>
      </header>
      <div class="settings-grid">
        <Cards compact={false} />
        <SoundOutputCard compact={false} />
        <PhoneRemoteCard compact={false} />
        <CloudCard compact={false} />
      </div>
    </div>
  );
}

export function SettingsPanel() {
  const { signedInUser } = useAccount();
  const { engine } = usePlayer();
  const signOut = useSignOut(() => void engine.send({ type: "stopAll" }));
  const account = accountControl(isBackendConfigured(), signedInUser.value !== null);
  return (
    <div class="settings-panel">
      <p class="small-caps cyan">Settings</p>
      <Cards compact />
      <SoundOutputCard compact />
      <PhoneRemoteCard compact />
      <CloudCard compact />
      {account && (
        <section class="settings-card compact account-card">
          <h2 class="settings-card-title">
            <span class="settings-tile account">
              <LogOut size={14} />
            </span>
            Account
          </h2>
          <button type="button" class="sign-out-button" onClick={signOut}>
            {account.label}
          </button>
        </section>
      )}
    </div>
  );
}
