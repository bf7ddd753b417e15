// The wide rail and the compact tab strip, both in the navigation's order.
import { ExternalLink, House, ListMusic, LogIn, LogOut, Settings } from "lucide-preact";
import { isBackendConfigured, useSignOut } from "../../account";
import { type ActivePage } from "../app/screen-state";
import { usePlayer, useScreens } from "../app/app-context";
import { accountControl } from "./account-control";
import { useAccount } from "../../account";

const ENTRIES: ReadonlyArray<{
  page: ActivePage;
  label: string;
  Icon: typeof House;
}> = [
  { page: "player", label: "Playing", Icon: House },
  { page: "playlists", label: "Playlists", Icon: ListMusic },
  { page: "settings", label: "Settings", Icon: Settings },
];

export function NavRail() {
  const { signedInUser } = useAccount();
  const screens = useScreens();
  const { activePage, showPage } = screens.pages;
  const { engine } = usePlayer();
  const signOut = useSignOut(() => void engine.send({ type: "stopAll" }));
  const account = accountControl(isBackendConfigured(), signedInUser.value !== null);
  return (
    <nav class="nav-rail" aria-label="Pages">
      {ENTRIES.map(({ page, Icon }) => (
        <button
          key={page}
          type="button"
          class={`rail-button ${activePage.value === page ? "is-active" : ""}`}
          data-nav={page}
          aria-label={page}
          onClick={() => showPage(page)}
        >
          <Icon size={22} />
        </button>
      ))}
      {account && (
        <button
          type="button"
          class="rail-button rail-logout"
          aria-label={account.label}
          title={account.label}
          onClick={signOut}
        >
          {account.label === "Sign Out" ? <LogOut size={20} /> : <LogIn size={20} />}
        </button>
      )}
    </nav>
  );
}

export function TabStrip() {
  const screens = useScreens();
  const { open: openCoachView } = screens.coach;
  const { compactSection, showSection } = screens.pages;
  return (
    <nav class="tab-strip" aria-label="Sections">
      {ENTRIES.map(({ page, label, Icon }) => {
        const section = page === "player" ? "nowplaying" : page;
        return (
          <button
            key={page}
            type="button"
            class={`tab-button ${compactSection.value === section ? "is-current" : ""}`}
            data-tab={section}
            aria-label={label}
            onClick={() => showSection(section)}
          >
            <Icon size={18} class="tab-icon" />
            <span class="tab-label">{label}</span>
          </button>
        );
      })}
      <button
        type="button"
        class="tab-button"
        data-tab="coach"
        aria-label="Coach"
        onClick={openCoachView}
      >
        <ExternalLink size={18} class="tab-icon" />
        <span class="tab-label">Coach</span>
      </button>
    </nav>
  );
}
