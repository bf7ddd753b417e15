-- Each cloud playlist carries a version, one more with every change. A save names the version
-- its device last had; when the cloud holds a newer one, the save is refused (PT409, which the
-- service's table API answers with 409), so two devices of one coach never overwrite each other.

alter table public.playlists
  add column version integer not null default 1 check (version >= 1);

-- Any change of the row counts, also one made past save_playlist.
create function public.next_playlist_version()
returns trigger
language plpgsql
set search_path = ''
as $$
begin
  new.version := old.version + 1;
  return new;
end;
$$;

create trigger playlists_next_version
  before update on public.playlists
  for each row execute function public.next_playlist_version();

create or replace function public.save_playlist(playlist jsonb, tracks jsonb)
returns uuid
language plpgsql
security invoker
set search_path = ''
as $$
declare
  owner uuid := auth.uid();
  saved_id uuid;
  -- The version the saving device last had from the cloud; none for a playlist new to it.
  seen_version integer;
  stored_version integer;
  bad record;
begin
  if owner is null then
    raise exception 'saving a playlist needs a signed-in coach' using errcode = '42501';
  end if;
  if jsonb_typeof(save_playlist.playlist) is distinct from 'object' then
    raise exception 'playlist must be an object' using errcode = '22023';
  end if;
  if jsonb_typeof(save_playlist.tracks) is distinct from 'array' then
    raise exception 'tracks must be an array' using errcode = '22023';
  end if;
  saved_id := (save_playlist.playlist ->> 'id')::uuid;
  if saved_id is null then
    raise exception 'playlist id is missing' using errcode = '22023';
  end if;
  if jsonb_typeof(save_playlist.playlist -> 'version') not in ('number', 'null') then
    raise exception 'version must be a whole number' using errcode = '22023';
  end if;
  seen_version := (save_playlist.playlist ->> 'version')::integer;

  -- Every track is checked before anything is written, so a bad one names itself.
  select t.id, t.title, t.duration, t.storage_path into bad
  from jsonb_populate_recordset(null::public.tracks, save_playlist.tracks) t
  where t.id is null
    or t.title is null or btrim(t.title) = ''
    or t.duration is null or t.duration < 0
    or t.storage_path is null or not starts_with(t.storage_path, owner::text || '/')
  limit 1;
  if found then
    raise exception 'track % is not valid', coalesce(bad.id::text, '(no id)')
      using errcode = '22023',
        detail = case
          when bad.id is null then 'id is missing'
          when bad.title is null or btrim(bad.title) = '' then 'title is missing'
          when bad.duration is null or bad.duration < 0 then 'duration must be 0 or more'
          else 'storage_path must lie in the coach''s own folder'
        end;
  end if;

  -- Locked before its tracks are read or deleted: a second save of this playlist waits here and
  -- then sees the first one's tracks, which it replaces.
  select p.version into stored_version from public.playlists p where p.id = saved_id for update;
  if found then
    -- A device that has not seen the cloud's latest version would overwrite a change it never
    -- had; it is refused, and the coach chooses what stays.
    if seen_version is distinct from stored_version then
      raise exception 'playlist % was changed on another device', saved_id
        using errcode = 'PT409',
          detail = format('the cloud holds version %s', stored_version),
          hint = 'read the cloud copy, then save with its version';
    end if;
    delete from public.tracks t where t.playlist_id = saved_id;
    update public.playlists p
    set name = save_playlist.playlist ->> 'name',
        track_order = coalesce(save_playlist.playlist -> 'track_order', '[]'::jsonb)
    where p.id = saved_id;
  else
    insert into public.playlists (id, user_id, name, track_order)
    values (
      saved_id,
      owner,
      save_playlist.playlist ->> 'name',
      coalesce(save_playlist.playlist -> 'track_order', '[]'::jsonb)
    );
  end if;

  -- A track listed twice in the playlist is one row, named twice in track_order.
  insert into public.tracks (
    id, playlist_id, user_id, title, duration, storage_path,
    start_seconds, end_seconds, fade_out_seconds, tempo_percent, gain_offset_db
  )
  select distinct on (t.id)
    t.id, saved_id, owner, t.title, t.duration, t.storage_path,
    t.start_seconds, t.end_seconds, t.fade_out_seconds, t.tempo_percent, t.gain_offset_db
  from jsonb_populate_recordset(null::public.tracks, save_playlist.tracks) t;

  return saved_id;
end;
$$;

revoke all on function public.save_playlist(jsonb, jsonb) from public, anon, service_role;
grant execute on function public.save_playlist(jsonb, jsonb) to authenticated;
