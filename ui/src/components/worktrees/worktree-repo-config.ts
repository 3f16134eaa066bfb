/** A repository's worktree settings as `get_repo_config` and `set_repo_config` carry them. */
export interface WorktreeRepoConfig {
  worktree_template: string | null
  post_create_hook: string | null
}

/** The two texts of the settings dialog. */
export interface WorktreeSettingsFields {
  template: string
  hook: string
}

export function fieldsFromConfig(config: WorktreeRepoConfig): WorktreeSettingsFields {
  return { template: config.worktree_template ?? '', hook: config.post_create_hook ?? '' }
}

/**
 * An empty field becomes null, which removes the setting (the default template comes back, no
 * hook runs); any other text is sent as typed, blanks included.
 */
export function configFromFields(fields: WorktreeSettingsFields): WorktreeRepoConfig {
  return {
    worktree_template: fields.template === '' ? null : fields.template,
    post_create_hook: fields.hook === '' ? null : fields.hook,
  }
}
