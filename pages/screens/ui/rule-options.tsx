// The meet rules a routine or a playlist can be held to, as the options of a select.
import { CUSTOM_PROFILE } from "../../library/rule-fields";
import { CUSTOM_LABEL, RULE_PROFILES } from "../../library/rule-profiles";

export function RuleProfileOptions({ none, custom }: { none: string; custom?: boolean }) {
  return (
    <>
      <option value="">{none}</option>
      {RULE_PROFILES.map((profile) => (
        <option key={profile.id} value={profile.id}>
          {profile.label}
        </option>
      ))}
      {custom && <option value={CUSTOM_PROFILE}>{CUSTOM_LABEL}</option>}
    </>
  );
}
