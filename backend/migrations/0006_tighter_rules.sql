-- Rules the first migrations left loose:
-- - a coach's API role cannot empty a table or put triggers on it (from an SQL session);
-- - a track row names audio only in its owner's folder, however it is written;
-- - deleting an account takes its audio with it, as it takes its rows;
-- - the bucket takes AIFF, which the player imports.

revoke truncate, trigger, references on public.playlists, public.tracks from anon, authenticated;

-- Restrictive: added to the existing rules for every insert and update, never in place of them.
create policy "tracks name audio in the owner's folder" on public.tracks
  as restrictive for insert to authenticated
  with check (starts_with(storage_path, user_id::text || '/'));
create policy "tracks keep audio in the owner's folder" on public.tracks
  as restrictive for update to authenticated
  with check (starts_with(storage_path, user_id::text || '/'));

-- Runs as the migration's owner: the account is gone, so no coach could remove the files.
create function public.remove_account_audio()
returns trigger
language plpgsql
security definer
set search_path = ''
as $$
begin
  delete from storage.objects o
  where o.bucket_id = 'audio-tracks' and (storage.foldername(o.name))[1] = old.id::text;
  return old;
end;
$$;
revoke all on function public.remove_account_audio() from public, anon, authenticated, service_role;

create trigger remove_audio_with_account
  after delete on auth.users
  for each row execute function public.remove_account_audio();

update storage.buckets
set allowed_mime_types = allowed_mime_types || array['audio/aiff', 'audio/x-aiff', 'audio/aif']
where id = 'audio-tracks' and not ('audio/aiff' = any (allowed_mime_types));
